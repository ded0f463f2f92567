// A file written under a temporary name beside its final one and renamed into place once whole:
// the final name never holds a part of it, and a file already there stays until the new one is
// complete. A write that fails, or a program ended before the file was whole, leaves no file
// under the final name; a program killed outright leaves the part under "<name>.partial-<pid>".
#pragma once

#include "platform/platform_api.h"

#include <cstddef>
#include <string>

namespace platform {

class PLATFORM_API ReplacingFile {
  public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the temporary file for path. A path that names something other than a regular
    // file (a device such as /dev/null, a FIFO) is opened and written in place, and so is a file
    // that may be written in a folder where no new file can be made; a symbolic link to a regular
    // file has the file it names replaced. False with error set on failure.
    bool open(const std::string &path, std::string &error);

    // The open file's descriptor, -1 before open(). takeDescriptor() hands it to a caller that
    // closes it itself (a library that writes through it); the file still needs commit().
    int descriptor() const { return fd; }
    int takeDescriptor();

    // Writes all of the bytes; false with error set (and the file abandoned) on failure.
    bool write(const void *bytes, size_t count, std::string &error);

    // Closes the file (unless its descriptor was taken) and gives it its final name.
    bool commit(std::string &error);

    // Closes the file and removes the temporary file; nothing changes under the final name.
    void abandon();

    const std::string &path() const { return finalPath; }

  private:
    std::string finalPath;   // as the caller named it, for messages
    std::string targetPath;  // the regular file to replace (a link's target)
    std::string partialPath; // empty when the file is written in place
    int fd = -1;
    bool open_ = false;
};

// Writes bytes as the whole file at path through a ReplacingFile.
PLATFORM_API bool writeWholeFile(const std::string &path, const void *bytes, size_t count,
                                 std::string &error);

} // namespace platform
