// Raw files on POSIX: plain descriptors, reads and writes repeated until the whole count moved.
#include "platform/files/raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Passes plain descriptors around as integer handles: the two open functions give out a descriptor
// or INVALID_FILE_HANDLE, and the other functions put a handle through valid before it is narrowed
// back to int. Nothing is remembered here between calls; the position belongs to the open file in
// the kernel, so reads, writes and seeks on one handle follow on from each other. A transfer that
// fails part way leaves that position moved.
int descriptorOf(FileHandle handle) {
    return static_cast<int>(handle);
}

// The upper bound keeps the cast in descriptorOf from turning a wide handle into some other
// descriptor: 0x100000003 would become 3.
bool valid(FileHandle handle) {
    return handle >= 0 && handle <= INT32_MAX;
}

} // namespace

FileHandle openForRead(const char *path) {
    if (path == nullptr || path[0] == 0)
        return INVALID_FILE_HANDLE;
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    // A folder opens read-only on POSIX but is no file to read.
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The descriptor has not been handed out yet, so it must be closed here or it would stay
        // open.
        close(fd);
        return INVALID_FILE_HANDLE;
    }
    return fd;
}

FileHandle openForWrite(const char *path) {
    if (path == nullptr || path[0] == 0)
        return INVALID_FILE_HANDLE;
    int fd;
    do
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? INVALID_FILE_HANDLE : fd;
}

bool readExact(FileHandle handle, void *buffer, uint32_t count) {
    if (!valid(handle) || (buffer == nullptr && count > 0))
        return false;
    auto *bytes = static_cast<char *>(buffer);
    while (count > 0) {
        ssize_t got = read(descriptorOf(handle), bytes, count);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file: a file shorter than count fails, with the bytes read so far
        // already in buffer.
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<uint32_t>(got);
    }
    return true;
}

bool writeExact(FileHandle handle, const void *buffer, uint32_t count) {
    if (!valid(handle) || (buffer == nullptr && count > 0))
        return false;
    const auto *bytes = static_cast<const char *>(buffer);
    while (count > 0) {
        ssize_t put = write(descriptorOf(handle), bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        count -= static_cast<uint32_t>(put);
    }
    return true;
}

bool seekTo(FileHandle handle, uint32_t offset) {
    if (!valid(handle))
        return false;
    return lseek(descriptorOf(handle), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

// A failure and an empty file both give 0, so a caller cannot tell them apart by the size.
uint32_t fileSize(FileHandle handle) {
    struct stat info {};
    if (!valid(handle) || fstat(descriptorOf(handle), &info) != 0)
        return 0;
    // Compared before the cast, which would wrap: a file of exactly 4 GiB would report 0.
    if (info.st_size >= static_cast<off_t>(0xFFFFFFFFu))
        return 0xFFFFFFFFu;
    return info.st_size < 0 ? 0 : static_cast<uint32_t>(info.st_size);
}

bool flushFile(FileHandle handle) {
    if (!valid(handle))
        return false;
    if (fsync(descriptorOf(handle)) == 0)
        return true;
    // Pipes and character devices have nothing to flush.
    return errno == EINVAL || errno == EROFS;
}

void closeFile(FileHandle handle) {
    if (valid(handle))
        close(descriptorOf(handle));
}

} // namespace platform
