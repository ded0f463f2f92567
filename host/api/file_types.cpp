// Registered file types and their wildcard patterns.
#include "host/api/file_types.h"

#include <cctype>

namespace host {

// Matches file names against wildcard patterns that are registered in groups, each with a
// description. add splits and trims a pattern list once, so the lookups can pass each pattern
// straight to wildcardMatch. The list of types is guarded by a mutex, and types() hands out a copy
// of it.
bool wildcardMatch(const char *pattern, const char *text) {
    const char *star = nullptr;
    const char *resume = nullptr;
    while (*text != 0) {
        if (*pattern == '*') {
            // Remembers the star and where its match began. On a later mismatch the star takes one
            // more character and matching resumes behind it: "*.pc" on "a.b.pc" fails at the first
            // dot's "b", then succeeds from the second dot.
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                          std::tolower(static_cast<unsigned char>(*text))) {
            pattern++;
            text++;
        } else if (star != nullptr) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so "a*" matches "a".
    while (*pattern == '*')
        pattern++;
    return *pattern == 0;
}

void FileTypes::add(const std::string &pattern, const std::string &description) {
    Type type;
    type.description = description;
    size_t start = 0;
    // For "*.fil; *.esq" (12 characters) the parts start at 0 and 6; the next start is 13, which
    // ends the loop.
    while (start <= pattern.size()) {
        size_t end = pattern.find(';', start);
        if (end == std::string::npos)
            end = pattern.size();
        std::string part = pattern.substr(start, end - start);
        size_t first = part.find_first_not_of(" \t");
        size_t last = part.find_last_not_of(" \t");
        // Blank parts, as in "*.a;;*.b", are dropped.
        if (first != std::string::npos)
            type.patterns.push_back(part.substr(first, last - first + 1));
        start = end + 1;
    }
    if (type.patterns.empty())
        return;
    std::lock_guard<std::mutex> guard(lock);
    registered.push_back(std::move(type));
}

bool FileTypes::matches(const std::string &path) const {
    // Folder names play no part in the match, only what follows the last slash.
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::lock_guard<std::mutex> guard(lock);
    for (const Type &type : registered)
        for (const std::string &pattern : type.patterns)
            if (wildcardMatch(pattern.c_str(), name.c_str()))
                return true;
    return false;
}

std::string FileTypes::filterList() const {
    std::lock_guard<std::mutex> guard(lock);
    std::string list;
    for (const Type &type : registered) {
        std::string patterns;
        for (const std::string &pattern : type.patterns)
            patterns += (patterns.empty() ? "" : ";") + pattern;
        list += type.description + " (" + patterns + ")";
        list += '\0';
        list += patterns;
        list += '\0';
    }
    // Appended as a character, so it counts in the string's size; with no types the list is this
    // one NUL.
    list += '\0';
    return list;
}

std::vector<FileTypes::Type> FileTypes::types() const {
    std::lock_guard<std::mutex> guard(lock);
    return registered;
}

std::string FileTypes::formatOf(const std::string &path) const {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (const Type &type : types())
        for (const std::string &pattern : type.patterns)
            if (wildcardMatch(pattern.c_str(), name.c_str())) {
                std::string format = type.description;
                // Only the final "s" goes; other descriptions are returned unchanged.
                if (format.ends_with(" files"))
                    format.pop_back();
                return format;
            }
    return {};
}

} // namespace host
