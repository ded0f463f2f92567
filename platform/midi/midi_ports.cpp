// Chooses the MIDI system by STUDIO_MIDI; the built-in synthesizer comes first in either.
#include "platform/midi/midi_ports.h"
#include "platform/midi/builtin_synth.h"

#include <cstdlib>
#include <cstring>

namespace platform {

MidiPorts &midiPorts() {
    const char *choice = std::getenv("STUDIO_MIDI");
    if (choice != nullptr && std::strcmp(choice, "virtual") == 0) {
        static BuiltInSynthPorts virtualWithSynth(virtualMidiPorts());
        return virtualWithSynth;
    }
    static BuiltInSynthPorts alsaWithSynth(alsaMidiPorts());
    return alsaWithSynth;
}

} // namespace platform
