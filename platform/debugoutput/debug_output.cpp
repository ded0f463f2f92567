// Debugger output routing: a test capture, else the STUDIO_DEBUG_LOG file, else stderr when
// STUDIO_DEBUG=1, else nothing.
#include "platform/debugoutput/debug_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Sends each text to at most one destination, chosen afresh on every call: the installed function,
// then the log file, then stderr. The lock keeps the function and its context a matching pair. It
// stays held while the function runs, so that function must not call debugOutput or
// setDebugOutputCapture itself.
std::mutex captureLock;
DebugOutputCapture installedCapture = nullptr;
void *installedContext = nullptr;

void writeAll(int fd, const char *text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0)
            return;
        // A write may take only part of the text: if 4 of 10 bytes went out, the next round starts
        // at byte 4 with 6 left.
        text += written;
        length -= static_cast<size_t>(written);
    }
}

} // namespace

void debugOutput(const char *text) {
    if (text == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(captureLock);
        if (installedCapture != nullptr) {
            installedCapture(text, installedContext);
            return;
        }
    }
    const char *logPath = std::getenv("STUDIO_DEBUG_LOG");
    if (logPath != nullptr && logPath[0] != 0) {
        int fd = open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeAll(fd, text, std::strlen(text));
            close(fd);
        }
        // A named log that cannot be opened drops the text; stderr is not tried.
        return;
    }
    const char *enabled = std::getenv("STUDIO_DEBUG");
    if (enabled != nullptr && std::strcmp(enabled, "1") == 0) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void setDebugOutputCapture(DebugOutputCapture capture, void *context) {
    std::lock_guard<std::mutex> guard(captureLock);
    installedCapture = capture;
    installedContext = capture != nullptr ? context : nullptr;
}

} // namespace platform
