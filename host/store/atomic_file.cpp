#include "host/store/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace host {

bool writeFileAtomically(const std::string &path, const std::string &text, std::string &error) {
    // A name of this process's own, so two programs writing the same file never share a part-file;
    // one left by a killed writer is only ever a stray beside the file.
    return writeFileThrough(path + ".writing-" + std::to_string(::getpid()), path, text, error);
}

bool writeFileThrough(const std::string &temporary, const std::string &path, const std::string &text,
                      std::string &error) {
    auto fail = [&](const char *what, int fd) {
        error = std::string(what) + " " + temporary + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return fail("cannot create", -1);
    for (size_t written = 0; written < text.size();) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return fail("cannot write", fd);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail("cannot flush", fd);
    if (::close(fd) != 0)
        return fail("cannot close", -1);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot rename", -1);
    return true;
}

} // namespace host
