// The Pianocorder interface's character device on Linux.
#include "platform/pianocorder/pianocorder_backends.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// Sends frames and rate requests through an open descriptor that the device object owns until its
// destructor closes it. Both calls are repeated when a signal interrupts them. A short write
// counts as failure and the rest is not sent, since a second write would no longer be one frame.
bool writeWholeFrame(int fd, const uint8_t *frame) {
    ssize_t written;
    do
        written = write(fd, frame, 16);
    while (written < 0 && errno == EINTR);
    return written == 16;
}

namespace {

class LinuxPianocorderDevice final : public PianocorderDevice {
  public:
    explicit LinuxPianocorderDevice(int fd) : fd(fd) {}
    // Closing also gives up the flock that openPianocorderDevice took.
    ~LinuxPianocorderDevice() override { close(fd); }

    bool setDataRate(uint32_t bitsPerSecond) override {
        // Low byte first whatever the host's byte order: 38400 (0x9600) becomes 00 96 00 00.
        uint8_t rate[4] = {static_cast<uint8_t>(bitsPerSecond), static_cast<uint8_t>(bitsPerSecond >> 8),
                           static_cast<uint8_t>(bitsPerSecond >> 16),
                           static_cast<uint8_t>(bitsPerSecond >> 24)};
        int result;
        do
            result = ioctl(fd, PIANOCORDER_SET_DATA_RATE, rate);
        while (result < 0 && errno == EINTR);
        return result == 0;
    }

    bool writeFrame(const uint8_t *frame) override { return frame != nullptr && writeWholeFrame(fd, frame); }

  private:
    int fd;
};

} // namespace

std::unique_ptr<PianocorderDevice> openLinuxPianocorderDevice(int fd) {
    return std::make_unique<LinuxPianocorderDevice>(fd);
}

} // namespace platform
