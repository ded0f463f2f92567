// The kernel's answers to the calls that differ between file systems.
#include "platform/files/file_system_calls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Fills a table of function pointers with thin wrappers over the kernel's calls and hands out one
// shared instance that callers can change.
int kernelLink(const char *from, const char *to) {
    return linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int kernelRenameNoReplace(const char *from, const char *to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int kernelOpenUnnamed(const char *folder) {
    int fd;
    // An open interrupted by a signal is tried again; any other failure returns -1 with errno
    // kept.
    do
        fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FileSystemCalls kernelFileSystemCalls() {
    return {kernelLink, kernelRenameNoReplace, kernelOpenUnnamed, fsync, unlink};
}

FileSystemCalls &fileSystemCalls() {
    // Built on the first call; kernelFileSystemCalls gives a fresh table for restoring entries.
    static FileSystemCalls calls = kernelFileSystemCalls();
    return calls;
}

} // namespace platform
