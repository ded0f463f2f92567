// --list-ports: the MIDI output and input ports by the names the settings match, marked where
// the settings choose them.
#pragma once

#include "platform/midi/midi_ports.h"

#include <string>

namespace host {

struct PortChoice {
    std::string outputSetting; // MIDIOutDevName: the start of the output port's name; empty: none
    std::string inputSetting;  // MIDIInDevName
    bool inputEnabled = false; // EnableMIDIIn
};

// The settings pick the first port whose name begins with their text, regardless of case; that
// port gets a '*'. Port names are escaped for the terminal.
std::string portListing(platform::MidiPorts &ports, const PortChoice &choice);

} // namespace host
