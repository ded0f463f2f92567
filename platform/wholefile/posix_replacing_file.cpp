/*
 * Writes a file under a partial name and moves it into place with one rename. open() chooses the
 * target and creates the partial file, write() fills it, and commit() closes and renames it. An
 * empty partialPath marks a file written in place, for which commit() has nothing to rename.
 * Failures in write() and commit() end in abandon(), which the destructor and open() also call, so
 * an object can be used again.
 */
#include "platform/wholefile/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string failure(const std::string &path, int reason) {
    return "cannot write " + path + ": " + std::strerror(reason);
}

} // namespace

ReplacingFile::~ReplacingFile() {
    abandon();
}

bool ReplacingFile::open(const std::string &path, std::string &error) {
    abandon();
    finalPath = targetPath = path;
    partialPath.clear();
    struct stat existing {};
    bool exists = ::stat(path.c_str(), &existing) == 0;
    // A rename would put a regular file where the device or FIFO was, so it is opened directly;
    // partialPath stays empty and abandon() will not unlink it.
    if (exists && !S_ISREG(existing.st_mode)) {
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            error = failure(path, errno);
            return false;
        }
        open_ = true;
        return true;
    }
    struct stat link {};
    if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Renaming onto the link would replace the link itself. Resolving it also puts the partial
        // file in the target's own folder.
        char *resolved = ::realpath(path.c_str(), nullptr);
        if (resolved != nullptr) {
            targetPath = resolved;
            std::free(resolved);
        }
    }
    partialPath = targetPath + ".partial-" + std::to_string(::getpid());
    // A part left by an earlier process of the same number is replaced.
    fd = ::open(partialPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved because the calls below may change errno; the message gives this first reason even
        // if the second open fails too.
        int reason = errno;
        partialPath.clear();
        // A file the user may write in a folder where no new file can be made is written in
        // place, as it always could be.
        if (exists && (reason == EACCES || reason == EPERM))
            fd = ::open(targetPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            error = failure(path, reason);
            return false;
        }
        open_ = true;
        return true;
    }
    // A file that is replaced keeps its permissions.
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    open_ = true;
    return true;
}

int ReplacingFile::takeDescriptor() {
    // open_ stays true, so commit() skips the close and still renames.
    int taken = fd;
    fd = -1;
    return taken;
}

bool ReplacingFile::write(const void *bytes, size_t count, std::string &error) {
    const auto *at = static_cast<const char *>(bytes);
    while (count > 0) {
        ssize_t done = ::write(fd, at, count);
        // A signal before any byte was written is no failure. Short writes go round again: if 4 of
        // 10 bytes are taken, the next pass offers the other 6. A result of 0 is reported as a
        // full disk, so the loop cannot spin.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            error = failure(finalPath, done < 0 ? errno : ENOSPC);
            abandon();
            return false;
        }
        at += done;
        count -= static_cast<size_t>(done);
    }
    return true;
}

bool ReplacingFile::commit(std::string &error) {
    if (!open_) {
        error = "cannot write " + finalPath + ": the file is not open";
        return false;
    }
    if (fd >= 0) {
        // Closing can report a write error that came late, so it is checked before the rename
        // replaces the old file.
        int status = ::close(fd);
        fd = -1;
        if (status != 0) {
            error = failure(finalPath, errno);
            abandon();
            return false;
        }
    }
    if (!partialPath.empty() && ::rename(partialPath.c_str(), targetPath.c_str()) != 0) {
        error = failure(finalPath, errno);
        abandon();
        return false;
    }
    // Cleared so that the destructor's abandon() has no name left to unlink.
    partialPath.clear();
    open_ = false;
    return true;
}

void ReplacingFile::abandon() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!partialPath.empty())
        ::unlink(partialPath.c_str());
    partialPath.clear();
    open_ = false;
}

bool writeWholeFile(const std::string &path, const void *bytes, size_t count, std::string &error) {
    ReplacingFile file;
    return file.open(path, error) && file.write(bytes, count, error) && file.commit(error);
}

} // namespace platform
