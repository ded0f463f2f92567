// Resolving paths through the kernel.
#include "platform/files/resolved_path.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

// Makes a path absolute with the current folder, cuts trailing slashes, lets realpath resolve the
// folder part and puts the last name back unresolved. When realpath fails, the absolute text is
// returned with its trailing slashes still on.
std::string currentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

bool realPath(const std::string &path, std::string &real) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr)
        return false;
    real = buffer;
    return true;
}

} // namespace

std::string resolvedPath(const std::string &path) {
    if (path.empty())
        return path;
    std::string absolute = path[0] == '/' ? path : currentFolder() + "/" + path;
    std::string trimmed = absolute;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.find_last_of('/');
    std::string name = trimmed.substr(slash + 1);
    std::string real;
    // A path ending in "." or ".." (or the root) names a folder: resolved whole.
    if (name.empty() || name == "." || name == "..")
        return realPath(trimmed, real) ? real : absolute;
    // "/a/b.txt" splits into "/a" and "b.txt"; for "/b.txt" the slash is at 0 and the substring
    // would be empty, so the root is named outright.
    std::string folder = slash == 0 ? "/" : trimmed.substr(0, slash);
    if (!realPath(folder, real))
        return absolute;
    // A root folder adds nothing, or the result would begin with two slashes.
    return (real == "/" ? "" : real) + "/" + name;
}

} // namespace platform
