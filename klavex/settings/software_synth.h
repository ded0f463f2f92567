// The software synthesizer that plays MIDI on the computer's own audio output.
#pragma once

// Default MIDI output: the software synthesizer's sequencer client, matched by prefix. Its sound
// shares the audio output with the tape signal, so it is panned away from the signal's channel.
inline constexpr const char *SOFTWARE_SYNTH_NAME = "FLUID Synth";
