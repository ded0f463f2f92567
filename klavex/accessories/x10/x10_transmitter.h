// The X-10 radio transmitter on a serial port, driven only by toggling the RTS and DTR lines.
#pragma once

#include "platform/serial/serial_port.h"
#include "platform/timer/clock.h"

#include <cstdint>
#include <functional>
#include <memory>

// How the transmitter waits between line changes, and the clock its port measures time on.
// Tests put in a wait that moves a fake clock.
struct X10Timing {
    std::function<void(int milliseconds)> wait;
    platform::Clock *clock;
};

// Real waits on the system clock.
X10Timing realX10Timing();

class X10Transmitter {
  public:
    explicit X10Transmitter(X10Timing timing = realX10Timing());

    // Opens serial port COM<number>, number 1..20; false when out of range or the open fails.
    bool openPort(int number);
    void close();
    bool isOpen() const { return port != nullptr; }

    // Reset, then header, command word and footer twice with a 1 s pause between. False (and
    // nothing sent) when the port is closed, the house letter is not A..P or the unit not 1..16;
    // false too when the port refuses to set a line, the command then stopping at once.
    bool switchOn(char houseLetter, int unit);
    bool switchOff(char houseLetter, int unit);

    // The last command stopped because the port refused a line (a terminal without modem lines).
    bool linesRefused() const { return refused; }
    // The number of the port last opened.
    int portNumber() const { return openedPort; }

  private:
    bool send(char houseLetter, int unit, bool on);
    // Each answers false at the first line operation the port refuses.
    bool setLineState(int state);
    bool reset();
    bool sendBits(uint32_t value, int count);

    X10Timing timing;
    std::unique_ptr<platform::SerialPort> port;
    int openedPort = 0;
    bool refused = false;
};
