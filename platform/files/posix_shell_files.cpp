// Shell file operations on POSIX: rename, link and a synced copy through a temporary file.
#include "platform/files/shell_files.h"

#include "platform/files/raw_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool usablePath(const char *path) {
    return path != nullptr && path[0] != 0;
}

bool regularFile(const char *path, struct stat &info) {
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Copies the open source into the open target and syncs the target.
bool copyContents(int from, int to) {
    char buffer[65536];
    while (true) {
        ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (!writeExact(static_cast<FileHandle>(to), buffer, static_cast<uint32_t>(read)))
            return false;
    }
    return fsync(to) == 0;
}

// The folder part of a path, "." when it has none.
std::string folderOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Copies source into a new file beside target and answers its name; empty on failure (nothing is
// left behind then).
std::string copyBeside(const char *source, const struct stat &sourceInfo, const std::string &target) {
    int from = open(source, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return {};
    std::string temporary = folderOf(target) + "/.studio-copy-XXXXXX";
    int to = mkostemp(temporary.data(), O_CLOEXEC);
    if (to < 0) {
        close(from);
        return {};
    }
    bool copied = copyContents(from, to) && fchmod(to, sourceInfo.st_mode & 07777) == 0;
    copied = close(to) == 0 && copied;
    close(from);
    if (!copied) {
        unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

} // namespace

bool copyFile(const char *source, const char *target) {
    struct stat sourceInfo {};
    if (!usablePath(source) || !usablePath(target) || !regularFile(source, sourceInfo))
        return false;
    struct stat targetInfo {};
    if (stat(target, &targetInfo) == 0) {
        // A copy onto itself would empty the file; a folder is no file to replace.
        if ((targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) ||
            S_ISDIR(targetInfo.st_mode))
            return false;
    }
    std::string temporary = copyBeside(source, sourceInfo, target);
    if (temporary.empty())
        return false;
    if (rename(temporary.c_str(), target) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool moveFile(const char *source, const char *target) {
    struct stat sourceInfo {};
    if (!usablePath(source) || !usablePath(target) || !regularFile(source, sourceInfo))
        return false;
    // Within one file system: the kernel moves the name and refuses an existing target.
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without that kind of rename: a second name, then the first one goes.
        if (link(source, target) == 0) {
            if (unlink(source) == 0)
                return true;
            unlink(target);
            return false;
        }
        if (errno == EEXIST)
            return false;
    } else if (errno != EXDEV) {
        return false;
    }
    // Another file system (or no links there): a whole, synced copy first.
    std::string temporary = copyBeside(source, sourceInfo, target);
    if (temporary.empty())
        return false;
    // link refuses an existing target, as the move must.
    bool placed = link(temporary.c_str(), target) == 0;
    if (!placed && errno != EEXIST)
        placed = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target, RENAME_NOREPLACE) == 0;
    unlink(temporary.c_str());
    if (!placed)
        return false;
    if (unlink(source) != 0) {
        unlink(target);
        return false;
    }
    return true;
}

bool deleteFile(const char *path) {
    struct stat info {};
    return usablePath(path) && regularFile(path, info) && unlink(path) == 0;
}

} // namespace platform
