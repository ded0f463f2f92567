// The few system calls whose answers differ between file systems (links, exclusive renames,
// unnamed files), and the flushes and removals whose order keeps a moved file safe, behind one
// table so that tests can answer as a FAT or exFAT stick does and see the order of the steps.
#pragma once

#include "platform/platform_api.h"

namespace platform {

struct FileSystemCalls {
    // link(2) of `from` to the new name `to`, following `from` when it is a /proc/self/fd entry.
    int (*link)(const char *from, const char *to);
    // renameat2(2) with RENAME_NOREPLACE.
    int (*renameNoReplace)(const char *from, const char *to);
    // An unnamed file in the folder (O_TMPFILE), open for writing; -1 with errno on failure.
    int (*openUnnamed)(const char *folder);
    // fsync(2) of a file or a folder.
    int (*sync)(int fd);
    // unlink(2) of a moved file's old name.
    int (*removeSource)(const char *path);
};

// The calls in use; tests may replace entries and must put them back.
PLATFORM_API FileSystemCalls &fileSystemCalls();

// The kernel's own calls.
PLATFORM_API FileSystemCalls kernelFileSystemCalls();

} // namespace platform
