// --list-ports: the MIDI ports of the machine and which of them the settings choose.
#include "host/cli/port_listing.h"
#include "host/commands/commands.h"
#include "host/commands/exit_status.h"
#include "platform/midi/midi_ports.h"

namespace host {

const CommandHandler LIST_PORTS_COMMAND{
    [](const CommandRun &run) { return run.options.command == Command::listPorts; },
    [](CommandRun &run) {
        Host &host = run.host;
        PortChoice choice{settingValue(host, "MIDIOutDevName"), settingValue(host, "MIDIInDevName"),
                          settingValue(host, "EnableMIDIIn") == "1"};
        host.console.print(portListing(platform::midiPorts(), choice));
        return EXIT_OK;
    }};

} // namespace host
