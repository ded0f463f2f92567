// Stand-in agents and kernels write what happens to them, one line each, to the file named by
// STUDIO_TEST_LOG, so a test can check what studio did and in which order.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline void standInLog(const std::string &line) {
    const char *path = std::getenv("STUDIO_TEST_LOG");
    if (path == nullptr)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string text = line + "\n";
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}
