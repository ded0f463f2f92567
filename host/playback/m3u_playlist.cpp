/*
 * Turns M3U text into a list of absolute local paths and a list of songs back into M3U text.
 * readM3u() takes the file line by line: a file: URI is decoded, another name is joined to the
 * list's folder, and what cannot be used becomes a problem entry while reading goes on. m3uText()
 * goes the other way and falls back to a file: URI where a plain name would be read back as
 * something else. The two share no state, but their rules must match: uriOf() writes what
 * pathOfUri() decodes, and both directions use hasScheme().
 */
#include "host/playback/m3u_playlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr const char *FILE_SCHEME = "file://";

// Gives 0 to 15, or -1 for a character that is no hex digit, which pathOfUri() uses as its test.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The local path of a file: URI ("file:///x" or "file://localhost/x"); empty when it names none.
std::string pathOfUri(const std::string &uri) {
    std::string rest = uri.substr(std::string(FILE_SCHEME).size());
    // Only the host name is cut and its slash stays, so "localhost/x" becomes "/x". Any other host
    // leaves a text without a leading '/' and gives an empty path.
    if (rest.rfind("localhost/", 0) == 0)
        rest = rest.substr(std::string("localhost").size());
    if (rest.empty() || rest[0] != '/')
        return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); i++) {
        // "%20" becomes 2 * 16 + 0 = 32, a space. A '%' without two hex digits after it is kept as
        // it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::string uriOf(const std::string &path) {
    static const char *hex = "0123456789ABCDEF";
    std::string uri = FILE_SCHEME;
    // Works byte by byte, so a UTF-8 "é" (C3 A9) becomes "%C3%A9". The unsigned type keeps c >> 4
    // within the 16 digits.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool hasScheme(const std::string &line) {
    size_t colon = line.find("://");
    return colon != std::string::npos && colon > 1 &&
           std::all_of(line.begin(), line.begin() + static_cast<long>(colon),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// One line of a title: line breaks would end the directive.
std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

bool isM3uPath(const std::string &path) {
    std::string lower = fs::path(path).extension().string();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == ".m3u" || lower == ".m3u8";
}

M3uContents readM3u(const std::string &listPath) {
    M3uContents contents;
    std::ifstream in(listPath, std::ios::binary);
    if (!in) {
        contents.problems.push_back("cannot read the playlist " + listPath);
        return contents;
    }
    // Made absolute first, so relative names in the list do not depend on the working directory
    // once they are joined to it.
    fs::path folder = fs::absolute(listPath).parent_path();
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the '\r' of a Windows line end is still there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A UTF-8 byte order mark would otherwise become part of the first name or hide its '#'.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line = line.substr(3);
        first = false;
        // Extended M3U directives start with '#' as well, so titles and lengths in the list are
        // not read.
        if (line.empty() || line[0] == '#' ||
            std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
            continue;
        std::string path;
        if (line.rfind(FILE_SCHEME, 0) == 0) {
            path = pathOfUri(line);
        } else if (!hasScheme(line)) {
            path = line;
            // Lists written on Windows separate folders with backslashes.
            std::error_code code;
            // A backslash is a legal character in a Linux file name, so the name is tried as
            // written before its backslashes are changed. With the error code, exists() reports a
            // failure without throwing.
            fs::path resolved = fs::path(path).is_absolute() ? fs::path(path) : folder / path;
            if (path.find('\\') != std::string::npos && !fs::exists(resolved, code))
                std::replace(path.begin(), path.end(), '\\', '/');
            if (!fs::path(path).is_absolute())
                path = (folder / path).string();
        }
        if (path.empty()) {
            contents.problems.push_back("cannot play " + line + " of " + listPath + ": not a local file");
            continue;
        }
        // Works on the text alone: "/a/b/../c" becomes "/a/c" without a look at the disk.
        path = fs::path(path).lexically_normal().string();
        if (isM3uPath(path)) {
            contents.problems.push_back("the playlist " + path + " inside " + listPath + " is left out");
            continue;
        }
        contents.paths.push_back(path);
    }
    return contents;
}

std::string m3uText(const std::vector<M3uSong> &songs, const std::string &listFolder) {
    std::ostringstream out;
    out << "#EXTM3U\n";
    fs::path folder = listFolder.empty() ? fs::path() : fs::path(listFolder).lexically_normal();
    for (const M3uSong &song : songs) {
        std::string shown = song.composer.empty() ? song.title : song.composer + " - " + song.title;
        if (shown.empty())
            shown = fs::path(song.path).filename().string();
        // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2. An unknown length is
        // written as -1.
        long seconds = song.lengthMs < 0 ? -1 : (song.lengthMs + 500) / 1000;
        out << "#EXTINF:" << seconds << "," << oneLine(shown) << "\n";
        std::string name = song.path;
        if (!folder.empty()) {
            // A song outside the folder gives a path starting with "..", or an empty one when the
            // two cannot be related; it keeps its absolute path.
            fs::path relative = fs::path(song.path).lexically_relative(folder);
            if (!relative.empty() && relative.begin()->string() != "..")
                name = relative.string();
        }
        // readM3u() would split, skip or misread these names. The blank test also catches an empty
        // name, so name[0] is not reached for one. The URI is made from song.path, since a file:
        // URI needs the absolute path.
        if (name.find_first_of("\r\n") != std::string::npos ||
            name.find_first_not_of(" \t") == std::string::npos || name[0] == '#' ||
            (name != song.path && hasScheme(name)))
            name = uriOf(song.path);
        out << name << "\n";
    }
    return out.str();
}

} // namespace host
