// A new file written beside its final name and given that name only once it is whole and on the
// disk. Where the file system has unnamed files (O_TMPFILE) nothing of it is ever visible before
// then; elsewhere it is a hidden part-file ".studio-copy-<pid>-XXXXXX", and the part-files of
// processes that have ended are removed when the next part-file is made in that folder.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

class PartFile {
  public:
    PartFile() = default;
    ~PartFile(); // a file never placed is removed
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Opens the new file in the folder; false when the folder takes no new file.
    bool open(const std::string &folder);
    int descriptor() const { return fd; }

    // Writes the file out and gives it the name `target` (a name in the folder). An existing
    // target is replaced only with `replace`; otherwise false and the target stays as it was.
    // True once the file has its name and the folder's entry is on the disk too.
    bool place(const std::string &target, bool replace);

  private:
    bool placeNamed(const std::string &target, bool replace);
    bool placeUnnamed(const std::string &target, bool replace);

    int fd = -1;
    std::string folder;
    std::string named; // the part-file's path; empty for an unnamed file
    bool placed = false;
};

// The folder part of a path ("." when it has none, "/" for a file in the root).
std::string folderOf(const std::string &path);

// Flushes a folder's entries to the disk; true also where the file system has nothing to flush.
bool flushFolder(const std::string &folder);

// Renames without replacing an existing target, also on file systems without RENAME_NOREPLACE
// or links (FAT, exFAT): there the target's absence is checked just before a plain rename.
bool renameWithoutReplacing(const std::string &from, const std::string &to);

} // namespace platform
