// Songs given to a second studio while the windowed mode runs go to the running one, over a
// local socket in the profile folder that only the user can reach. This is the sending side and
// what both sides agree on; the window listens (host/gui/instance_handoff).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// A sender that writes more than this is cut off: the list is for paths, not for data.
inline constexpr size_t INSTANCE_MESSAGE_MOST_BYTES = 1 << 20;

// Asks the window to come to the front; never a path, since inputs are sent as absolute paths.
inline constexpr const char *INSTANCE_FRONT_REQUEST = "#front";

std::string instanceSocketPath(const std::string &profileFolder);

// Sends the inputs (made absolute) to the windowed mode listening there, which comes to the front;
// false when none listens, so the caller plays them itself (or opens its own window).
bool handToRunningInstance(const std::string &socketPath, const std::vector<std::string> &inputs);

} // namespace host
