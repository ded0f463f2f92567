// The Pianocorder interface device: one data-rate request and 16-byte frame writes.
//
// Device contract on Linux: a character device /dev/pianocorder<N> (the lowest N present is
// used). The data rate is set with the ioctl request PIANOCORDER_SET_DATA_RATE, whose argument
// points to the rate in bits per second as a 4-byte little-endian integer. Each frame is one
// write(2) of exactly 16 bytes that returns only when the device can accept the next frame.
// STUDIO_PIANOCORDER_DEVICE names another path to use instead of the search; when that path is
// an ordinary file or a FIFO, frames are written to it and each rate request is appended as
// "rate <bits per second>" to the file STUDIO_PIANOCORDER_RATE_LOG (when set) instead.
#pragma once

#include "platform/platform_api.h"

#include <sys/ioctl.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

inline constexpr unsigned long PIANOCORDER_SET_DATA_RATE = _IOW(0x22, 0x02, uint32_t);

// Why an open failed, with the values of the Windows error codes the user messages are chosen by.
enum PianocorderDeviceError : int {
    PIANOCORDER_DEVICE_OK = 0,
    PIANOCORDER_NOT_FOUND = 2,        // the device path does not exist
    PIANOCORDER_ACCESS_DENIED = 5,    // no permission to open the device
    PIANOCORDER_OUT_OF_MEMORY = 8,    // the system had no memory for the open
    PIANOCORDER_NOT_READY = 21,       // the device failed to answer (I/O error)
    PIANOCORDER_GENERAL_FAILURE = 31, // any other failure
    PIANOCORDER_NO_DEVICE = 55,       // no Pianocorder device node at all
    PIANOCORDER_BUSY = 170,           // another program has the device open
    PIANOCORDER_NOT_CONNECTED = 1167, // the node exists but no device answers behind it
};

class PLATFORM_API PianocorderDevice {
  public:
    virtual ~PianocorderDevice() = default;

    // One rate request; true when the device accepted it.
    virtual bool setDataRate(uint32_t bitsPerSecond) = 0;

    // One write of the 16 bytes; true only when all 16 were written.
    virtual bool writeFrame(const uint8_t *frame) = 0;
};

// The path that openPianocorderDevice would open; empty when no device is present.
PLATFORM_API std::string pianocorderDevicePath();

// Opens the device for reading and writing, for this program alone. On failure nullptr, with the
// reason in error.
PLATFORM_API std::unique_ptr<PianocorderDevice> openPianocorderDevice(int &error);

} // namespace platform
