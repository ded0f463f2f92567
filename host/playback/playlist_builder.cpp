// Expanding inputs into playlist entries.
#include "host/playback/playlist_builder.h"
#include "host/playback/m3u_playlist.h"
#include "host/playback/song_file_check.h"
#include "platform/files/resolved_path.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace host {

namespace {

namespace fs = std::filesystem;

// `visited` holds the real paths of the folders already expanded, so a symbolic link back to a
// folder above does not list its songs again.
void addFolder(const fs::path &folder, const FileTypes &types, std::vector<std::string> &entries, int depth,
               std::set<fs::path> &visited) {
    std::error_code code;
    fs::path real = fs::canonical(folder, code);
    if (code || !visited.insert(real).second)
        return;
    std::vector<fs::path> children;
    for (const auto &entry : fs::directory_iterator(folder, code))
        children.push_back(entry.path());
    std::sort(children.begin(), children.end());
    for (const fs::path &child : children) {
        std::error_code kind;
        if (fs::is_directory(child, kind)) {
            // Symbolic links can make cycles; a fixed depth ends them.
            if (depth < 32)
                addFolder(child, types, entries, depth + 1, visited);
        } else if (fs::is_regular_file(child, kind) && types.matches(child.string())) {
            entries.push_back("file:" + child.string());
        }
    }
}

} // namespace

BuiltPlaylist buildPlaylist(const std::vector<std::string> &inputs, const FileTypes &types) {
    BuiltPlaylist built;
    for (const std::string &input : inputs) {
        std::error_code code;
        // One spelling per file ("songs", "./songs/" and "songs/x/.." name the same entries), since
        // an entry's name is also the key of its song data; ".." after a link is resolved as the
        // kernel resolves it.
        fs::path path = platform::resolvedPath(input);
        if (code || !fs::exists(path, code)) {
            // A loop of symbolic links or a folder that may not be searched is no missing file.
            std::string reason = code && code != std::errc::no_such_file_or_directory
                                     ? unreadableSongReason(path.string())
                                     : "no such file or folder";
            built.problems.push_back("cannot play " + input + ": " + reason);
            continue;
        }
        if (fs::is_directory(path, code)) {
            size_t before = built.entries.size();
            std::set<fs::path> visited;
            addFolder(path, types, built.entries, 0, visited);
            if (built.entries.size() == before)
                built.problems.push_back("the folder " + input + " holds no playable files");
            continue;
        }
        if (isM3uPath(path.string())) {
            // A list's songs join as if named one by one.
            M3uContents list = readM3u(path.string());
            BuiltPlaylist songs = buildPlaylist(list.paths, types);
            built.entries.insert(built.entries.end(), songs.entries.begin(), songs.entries.end());
            built.problems.insert(built.problems.end(), list.problems.begin(), list.problems.end());
            built.problems.insert(built.problems.end(), songs.problems.begin(), songs.problems.end());
            continue;
        }
        built.entries.push_back("file:" + path.string());
    }
    return built;
}

} // namespace host
