// Why a named song cannot be read, in words that name the real cause.
#pragma once

#include <string>

namespace host {

// Empty when the path is a regular file this program may read; else the reason, such as "no such
// file", "permission denied", "it is a folder", "it is a FIFO, not a file", "a loop of symbolic
// links".
std::string unreadableSongReason(const std::string &path);

} // namespace host
