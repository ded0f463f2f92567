// Checking a song's path before a converter is asked about it.
#include "host/playback/song_file_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::string unreadableSongReason(const std::string &path) {
    struct stat status {};
    // stat() follows symbolic links, so a link is judged by its target, and one whose target is
    // gone counts as a missing file.
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return "no such file";
        if (errno == ELOOP)
            return "a loop of symbolic links";
        return std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode))
        return "it is a folder";
    if (S_ISFIFO(status.st_mode))
        return "it is a FIFO, not a file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "it is a device, not a file";
    if (S_ISSOCK(status.st_mode))
        return "it is a socket, not a file";
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file";
    // Opening the file tests the actual read permission. It comes after the kind checks because
    // opening a FIFO for reading would wait until a writer appears.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? "permission denied" : std::strerror(errno);
    ::close(fd);
    return {};
}

} // namespace host
