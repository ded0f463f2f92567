// Listing the MIDI ports.
#include "host/cli/port_listing.h"

#include "host/cli/terminal_text.h"

#include <functional>
#include <strings.h>

namespace host {

namespace {

// Builds the section for one direction. A port for which nameOf answers false is left out and does
// not count as listed, so a section can say "(none)" although count is above zero.
std::string listing(const char *kind, unsigned count,
                    const std::function<bool(unsigned, std::string &)> &nameOf, const std::string &setting,
                    const char *settingName, bool enabled) {
    std::string text = std::string("MIDI ") + kind + " ports (" + settingName + "=\"" +
                       terminalSafe(setting) + "\"" + (enabled ? "" : ", off") + "):\n";
    bool chosen = false;
    unsigned listed = 0;
    for (unsigned index = 0; index < count; index++) {
        std::string name;
        if (!nameOf(index, name))
            continue;
        // An empty setting would be the beginning of every name, so it is ruled out. With "rol"
        // and the ports "USB", "Roland A" and "Roland B", only "Roland A" is marked, as chosen
        // stops further matches.
        bool matches = enabled && !setting.empty() && !chosen && name.size() >= setting.size() &&
                       strncasecmp(name.c_str(), setting.c_str(), setting.size()) == 0;
        chosen = chosen || matches;
        text += std::string(matches ? "* " : "  ") + terminalSafe(name) + "\n";
        listed++;
    }
    if (listed == 0)
        text += "  (none)\n";
    if (enabled && !setting.empty() && !chosen)
        text += "  no port begins with \"" + terminalSafe(setting) + "\"\n";
    return text;
}

} // namespace

// The output has no switch of its own: an empty name turns it off. The input needs both its switch
// and a name.
std::string portListing(platform::MidiPorts &ports, const PortChoice &choice) {
    std::string text = listing(
        "output", ports.outputCount(),
        [&](unsigned i, std::string &name) { return ports.outputName(i, name); }, choice.outputSetting,
        "MIDIOutDevName", !choice.outputSetting.empty());
    text += listing(
        "input", ports.inputCount(), [&](unsigned i, std::string &name) { return ports.inputName(i, name); },
        choice.inputSetting, "MIDIInDevName", choice.inputEnabled && !choice.inputSetting.empty());
    return text;
}

} // namespace host
