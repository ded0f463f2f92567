// The software synthesizers that play MIDI on the computer's own audio output.
#pragma once

#include "platform/midi/builtin_synth.h"

// The system's software synthesizer, an external sequencer client matched by prefix. Its sound
// shares the audio output with the tape signal, so it is panned away from the signal's channel.
// The built-in synthesizer needs no pan: its sound is mixed into the channel without the signal.
inline constexpr const char *SOFTWARE_SYNTH_NAME = "FLUID Synth";

using platform::BUILT_IN_SYNTH_NAME;
