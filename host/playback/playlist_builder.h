// Turning the command line's files and folders into playlist entries.
#pragma once

#include "host/api/file_types.h"

#include <string>
#include <vector>

namespace host {

struct BuiltPlaylist {
    std::vector<std::string> entries;  // "file:" + absolute path
    std::vector<std::string> problems; // one message for each input that gave nothing
};

// Files are taken as they are; folders give the files below them that match the registered
// types, in name order (sub-folders in name order too).
BuiltPlaylist buildPlaylist(const std::vector<std::string> &inputs, const FileTypes &types);

} // namespace host
