// Serial ports on Linux: the modem lines are set with TIOCMBIS and cleared with TIOCMBIC.
#include "platform/serial/serial_backends.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

class LinuxSerialPort final : public SerialPort {
  public:
    explicit LinuxSerialPort(int fd) : fd(fd) {}
    ~LinuxSerialPort() override { ::close(fd); }

    bool setRts(bool high) override { return setLine(TIOCM_RTS, high); }
    bool setDtr(bool high) override { return setLine(TIOCM_DTR, high); }

  private:
    bool setLine(int line, bool high) {
        int bits = line;
        int result;
        do
            result = ioctl(fd, high ? TIOCMBIS : TIOCMBIC, &bits);
        while (result < 0 && errno == EINTR);
        return result == 0;
    }

    int fd;
};

} // namespace

std::unique_ptr<SerialPort> openLinuxSerialPort(const std::string &path) {
    // Non-blocking so that the open does not wait for a carrier; the lines need no more.
    int fd;
    do
        fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    // Only a terminal device has modem lines; and the port is this program's alone.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LinuxSerialPort>(fd);
}

} // namespace platform
