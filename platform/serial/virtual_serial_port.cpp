// A serial port that records its line states, for tests and machines without a transmitter.
#include "platform/serial/serial_backends.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace platform {

namespace {

// Keeps both line states in memory and logs them after each set call. setRts and setDtr store the
// new state before log writes it, so the state stands even when the write fails and the call
// returns false. The clock is held by reference and must outlive the port.
class VirtualSerialPort final : public SerialPort {
  public:
    VirtualSerialPort(int logFd, Clock &clock)
        : logFd(logFd), clock(clock), openedAt(clock.nowMilliseconds()) {}
    ~VirtualSerialPort() override {
        if (logFd >= 0)
            ::close(logFd);
    }

    bool setRts(bool high) override {
        rts = high;
        return log();
    }
    bool setDtr(bool high) override {
        dtr = high;
        return log();
    }

  private:
    bool log() {
        if (logFd < 0)
            return true;
        // Opened at 5000 and called at 5250 by setRts(false), this gives 250, RTS=0 and DTR=1.
        std::string line = std::to_string(clock.nowMilliseconds() - openedAt) + "\tRTS=" + (rts ? "1" : "0") +
                           " DTR=" + (dtr ? "1" : "0") + "\n";
        return write(logFd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    int logFd;
    Clock &clock;
    int64_t openedAt;
    bool rts = true;
    bool dtr = true;
};

} // namespace

std::unique_ptr<SerialPort> openVirtualSerialPort(const std::string &logPath, Clock &clock) {
    // A descriptor of -1 stands for no log; a named log that cannot be opened fails the whole open
    // instead.
    int fd = -1;
    if (!logPath.empty()) {
        fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return nullptr;
    }
    return std::make_unique<VirtualSerialPort>(fd, clock);
}

} // namespace platform
