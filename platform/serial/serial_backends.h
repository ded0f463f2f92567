// The serial-port backends behind openSerialPort (internal to the platform layer).
#pragma once

#include "platform/serial/serial_port.h"

namespace platform {

// A real port: termios modem-control requests on the device.
std::unique_ptr<SerialPort> openLinuxSerialPort(const std::string &path);

// A port that only logs its line states to a file (no file: the states are kept, not logged).
std::unique_ptr<SerialPort> openVirtualSerialPort(const std::string &logPath, Clock &clock);

} // namespace platform
