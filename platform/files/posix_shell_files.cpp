// Shell file operations on POSIX: exclusive renames, links, and whole copies through part-files.
#include "platform/files/shell_files.h"

#include "platform/files/file_system_calls.h"
#include "platform/files/part_file.h"
#include "platform/files/raw_file.h"

#include <cerrno>
#include <climits>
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

bool copyContents(int from, int to) {
    char buffer[65536];
    while (true) {
        ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (!writeExact(static_cast<FileHandle>(to), buffer, static_cast<uint32_t>(read)))
            return false;
    }
}

enum class Keep { permissions, permissionsAndTimes };

// Copies source whole into a part-file beside target and gives it that name; with `replace` an
// existing target is replaced, otherwise it stays and the copy fails.
bool copyIntoPlace(const char *source, const struct stat &sourceInfo, const std::string &target, bool replace,
                   Keep keep) {
    int from = open(source, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    PartFile part;
    bool copied = part.open(folderOf(target)) && copyContents(from, part.descriptor()) &&
                  fchmod(part.descriptor(), sourceInfo.st_mode & 07777) == 0;
    close(from);
    if (copied && keep == Keep::permissionsAndTimes) {
        struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
        copied = futimens(part.descriptor(), times) == 0;
    }
    return copied && part.place(target, replace);
}

// True when target names an existing folder, or the very file source names.
bool sameFileOrFolder(const struct stat &sourceInfo, const char *target) {
    struct stat targetInfo {};
    if (stat(target, &targetInfo) != 0)
        return false;
    return (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) ||
           S_ISDIR(targetInfo.st_mode);
}

bool exists(const char *path) {
    struct stat info {};
    return lstat(path, &info) == 0;
}

// The folder a path is in, resolved through its links; "" when it cannot be reached.
std::string realFolderOf(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(folderOf(path).c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// Moves a symbolic link so that it still names the same file: a relative link moved to another
// folder is written as the absolute path of what it named.
bool moveLink(const std::string &source, const std::string &target) {
    char content[PATH_MAX];
    ssize_t length = readlink(source.c_str(), content, sizeof content - 1);
    if (length <= 0)
        return false;
    std::string named(content, static_cast<size_t>(length));
    std::string sourceFolder = realFolderOf(source), targetFolder = realFolderOf(target);
    if (sourceFolder.empty() || targetFolder.empty())
        return false;
    if (sourceFolder == targetFolder || named[0] == '/') {
        struct stat sourceInfo {
        }, targetFolderInfo{};
        // Within one file system the link itself moves.
        if (lstat(source.c_str(), &sourceInfo) == 0 && stat(targetFolder.c_str(), &targetFolderInfo) == 0 &&
            sourceInfo.st_dev == targetFolderInfo.st_dev)
            return renameWithoutReplacing(source, target) && flushFolder(folderOf(target));
    }
    if (named[0] != '/')
        named = (sourceFolder == "/" ? "" : sourceFolder) + "/" + named;
    // symlink refuses an existing name, as the move must.
    if (symlink(named.c_str(), target.c_str()) != 0 || !flushFolder(folderOf(target)))
        return false;
    if (fileSystemCalls().removeSource(source.c_str()) != 0) {
        unlink(target.c_str());
        return false;
    }
    flushFolder(folderOf(source));
    return true;
}

} // namespace

bool copyFile(const char *source, const char *target) {
    struct stat sourceInfo {};
    if (!usablePath(source) || !usablePath(target) || !regularFile(source, sourceInfo) ||
        sameFileOrFolder(sourceInfo, target))
        return false;
    return copyIntoPlace(source, sourceInfo, target, true, Keep::permissions);
}

bool copyToNewFile(const char *source, const char *target) {
    struct stat sourceInfo {};
    if (!usablePath(source) || !usablePath(target) || !regularFile(source, sourceInfo) || exists(target))
        return false;
    return copyIntoPlace(source, sourceInfo, target, false, Keep::permissions);
}

bool moveFile(const char *source, const char *target) {
    struct stat sourceInfo {
    }, linkInfo{};
    if (!usablePath(source) || !usablePath(target) || !regularFile(source, sourceInfo) || exists(target))
        return false;
    if (lstat(source, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
        return moveLink(source, target);
    // Within one file system the kernel moves the name.
    if (renameWithoutReplacing(source, target)) {
        flushFolder(folderOf(target));
        flushFolder(folderOf(source));
        return true;
    }
    if (errno != EXDEV)
        return false;
    // Another file system: a whole copy, with the source's times and permissions, is on the disk
    // under its name before the source goes.
    if (!copyIntoPlace(source, sourceInfo, target, false, Keep::permissionsAndTimes))
        return false;
    if (fileSystemCalls().removeSource(source) != 0) {
        unlink(target);
        return false;
    }
    flushFolder(folderOf(source));
    return true;
}

bool deleteFile(const char *path) {
    struct stat info {};
    return usablePath(path) && regularFile(path, info) && unlink(path) == 0;
}

} // namespace platform
