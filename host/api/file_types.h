// The file types the components register: patterns such as "*.pc" or "*.fil; *.esq" with a
// description. They decide which files of a folder join the playlist.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace host {

class FileTypes {
  public:
    void add(const std::string &pattern, const std::string &description);

    // True when the file's name matches one of the registered patterns (ignoring case).
    bool matches(const std::string &path) const;

    // The registered types as a filter list: description, NUL, patterns separated by ';', NUL, …,
    // and a final NUL.
    std::string filterList() const;

    // The kind of song a file is by the type its name matches ("Pianocorder file" of
    // "Pianocorder files"), or empty; for songs whose converter names no format.
    std::string formatOf(const std::string &path) const;

    struct Type {
        std::string description;
        std::vector<std::string> patterns;
    };
    std::vector<Type> types() const;

  private:
    mutable std::mutex lock;
    std::vector<Type> registered;
};

// Wildcard match of '*' and '?' ignoring ASCII case.
bool wildcardMatch(const char *pattern, const char *text);

} // namespace host
