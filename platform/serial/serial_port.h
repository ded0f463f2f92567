// Serial ports driven by their modem control lines (RTS and DTR) alone; no bytes are sent.
#pragma once

#include "platform/platform_api.h"
#include "platform/timer/clock.h"

#include <memory>
#include <string>

namespace platform {

class PLATFORM_API SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Raise (true) or lower (false) one line; false when the system refuses.
    virtual bool setRts(bool high) = 0;
    virtual bool setDtr(bool high) = 0;
};

// The device of port COM<number>: STUDIO_SERIAL_COM<number> when set, else /dev/ttyS<number - 1>.
PLATFORM_API std::string serialPortPath(unsigned number);

// Opens port COM<number> (1 or more) for writing only and for this program alone; nullptr when the
// port does not exist, is no serial port, or is in use. With STUDIO_SERIAL=virtual every port
// opens as a line-state log instead: each line operation appends
// "<ms since open>\tRTS=<0|1> DTR=<0|1>" (the states after it, both lines starting high as on a
// freshly opened port) to the file STUDIO_SERIAL_LOG (nothing is logged when that is unset), the
// time measured on the given clock.
PLATFORM_API std::unique_ptr<SerialPort> openSerialPort(unsigned number, Clock &clock = systemClock());

} // namespace platform
