// The software synthesizers that play MIDI on the computer's own audio output.
#pragma once

#include "platform/midi/builtin_synth.h"

#include <cstring>

// The system's software synthesizer, an external sequencer client matched by prefix. Its sound
// shares the audio output with the tape signal, so it is panned away from the signal's channel.
inline constexpr const char *SOFTWARE_SYNTH_NAME = "FLUID Synth";

using platform::BUILT_IN_SYNTH_NAME;

// Whether the output name picks a synthesizer whose sound shares the audio output with the tape
// signal: the system's (its name inside) or the built-in one (mixed into the channel without the
// signal).
inline bool isSoftwareSynthName(const char *name) {
    return name != nullptr &&
           (std::strstr(name, SOFTWARE_SYNTH_NAME) != nullptr || platform::namesBuiltInSynth(name));
}
