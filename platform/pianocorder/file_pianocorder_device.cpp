// A file or FIFO in place of the Pianocorder interface: frames are written to it as the device
// would get them, and rate requests go to a log of their own.
#include "platform/pianocorder/pianocorder_backends.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

class FilePianocorderDevice final : public PianocorderDevice {
  public:
    explicit FilePianocorderDevice(int fd) : fd(fd) {}
    ~FilePianocorderDevice() override { close(fd); }

    bool setDataRate(uint32_t bitsPerSecond) override {
        const char *logPath = std::getenv("STUDIO_PIANOCORDER_RATE_LOG");
        if (logPath == nullptr || logPath[0] == 0)
            return true;
        int logFd = open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (logFd < 0)
            return false;
        std::string line = "rate " + std::to_string(bitsPerSecond) + "\n";
        bool written = write(logFd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        close(logFd);
        return written;
    }

    bool writeFrame(const uint8_t *frame) override { return frame != nullptr && writeWholeFrame(fd, frame); }

  private:
    int fd;
};

} // namespace

std::unique_ptr<PianocorderDevice> openFilePianocorderDevice(int fd) {
    return std::make_unique<FilePianocorderDevice>(fd);
}

} // namespace platform
