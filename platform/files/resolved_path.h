// Paths as the kernel reaches them: ".." after a symbolic link to a folder leads to that link's
// real parent, so a path is never shortened as text.
#pragma once

#include "platform/platform_api.h"

#include <string>

namespace platform {

// The absolute path of what `path` names: its folder resolved through every link (realpath), its
// last name kept as it is (so a link given as the file stays a link). A path whose folder cannot
// be reached comes back absolute but otherwise as given, for the caller's own "no such file".
PLATFORM_API std::string resolvedPath(const std::string &path);

} // namespace platform
