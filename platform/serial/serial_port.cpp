// Choosing the serial-port backend and the device of a port number.
#include "platform/serial/serial_port.h"

#include "platform/serial/serial_backends.h"

#include <cstdlib>
#include <cstring>

namespace platform {

// Turns a port number into an open port: a virtual one when STUDIO_SERIAL is exactly "virtual",
// otherwise the Linux device that serialPortPath names, so port 3 is /dev/ttyS2 unless
// STUDIO_SERIAL_COM3 holds another path.
std::string serialPortPath(unsigned number) {
    std::string variable = "STUDIO_SERIAL_COM" + std::to_string(number);
    const char *mapped = std::getenv(variable.c_str());
    if (mapped != nullptr && mapped[0] != 0)
        return mapped;
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::unique_ptr<SerialPort> openSerialPort(unsigned number, Clock &clock) {
    // Port 0 has to stop here: number - 1 is unsigned in serialPortPath and would wrap to a huge
    // value.
    if (number == 0)
        return nullptr;
    const char *backend = std::getenv("STUDIO_SERIAL");
    if (backend != nullptr && std::strcmp(backend, "virtual") == 0) {
        const char *log = std::getenv("STUDIO_SERIAL_LOG");
        return openVirtualSerialPort(log != nullptr ? log : "", clock);
    }
    return openLinuxSerialPort(serialPortPath(number));
}

} // namespace platform
