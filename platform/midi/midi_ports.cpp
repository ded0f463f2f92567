// Chooses the MIDI system by STUDIO_MIDI.
#include "platform/midi/midi_ports.h"

#include <cstdlib>
#include <cstring>

namespace platform {

MidiPorts &midiPorts() {
    const char *choice = std::getenv("STUDIO_MIDI");
    if (choice != nullptr && std::strcmp(choice, "virtual") == 0)
        return virtualMidiPorts();
    return alsaMidiPorts();
}

} // namespace platform
