// The keys at the terminal while songs play, and the status line.
#pragma once

#include "host/cli/live_keys.h"
#include "host/commands/host_objects.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

// The status line shows song, position / length, the live tempo, transposition and volume offset
// as the keys change them, and the MIDI port.
std::unique_ptr<LiveKeys> startLiveKeys(Host &host, const std::vector<std::string> &entries);

} // namespace host
