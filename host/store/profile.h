// The profile folder, where settings, private configuration and song data are kept.
#pragma once

#include <string>

namespace host {

// The folder named by --profile, else $STUDIO_PROFILE, else $XDG_CONFIG_HOME/studio, else
// ~/.config/studio. Empty when none can be found.
std::string profileFolder(const std::string &override);

// Creates the folder and its parents; false (and a reason) when that fails.
bool ensureFolder(const std::string &path, std::string &error);

} // namespace host
