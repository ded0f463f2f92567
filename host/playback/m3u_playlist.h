// Playlists in M3U files: read (plain or extended M3U, local paths or file: URIs, relative paths
// taken from the list's folder) and written as extended M3U with each song's title and length.
#pragma once

#include <string>
#include <vector>

namespace host {

// True for a name ending in .m3u or .m3u8 (in any case).
bool isM3uPath(const std::string &path);

struct M3uContents {
    std::vector<std::string> paths;    // absolute, in the list's order
    std::vector<std::string> problems; // lines that name nothing playable here; a list not read
};

// Reads the list at the path. Lists named inside it are left out (as a problem), so a list that
// names itself ends.
M3uContents readM3u(const std::string &listPath);

struct M3uSong {
    std::string path; // absolute
    std::string title, composer;
    long lengthMs = -1; // -1 when not known
};

// The list as extended M3U. Songs inside listFolder (when it is not empty) are written relative
// to it, so the list and its songs can move together; a name that a line cannot hold as it is
// (a line break in it, or a leading "#") is written as a file: URI.
std::string m3uText(const std::vector<M3uSong> &songs, const std::string &listFolder);

} // namespace host
