// HID devices: list them with their vendor, product and input report length, open one and read
// its input reports. A report is given as the system gives it on Windows: its first byte is the
// report number (0 for a device that numbers none), and the input report length counts it.
#pragma once

#include "platform/platform_api.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HidDeviceInfo {
    std::string path; // what openHidDevice takes
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    size_t inputReportLength = 0; // the longest input report, report number included
};

enum class HidReadResult { report, timeout, failed };

// An open device. Destroying it closes the device.
class PLATFORM_API HidDevice {
  public:
    virtual ~HidDevice() = default;

    // Waits at most timeoutMilliseconds for the next input report and copies it (cut to size)
    // into buffer, its length in length. failed: the device is gone or cannot be read.
    virtual HidReadResult read(uint8_t *buffer, size_t size, size_t &length, int timeoutMilliseconds) = 0;

    // Drops the reports that arrived and were not read yet.
    virtual void flush() = 0;
};

// The devices present now.
PLATFORM_API std::vector<HidDeviceInfo> listHidDevices();

// Opens a listed device for reading; nullptr when it cannot be opened.
PLATFORM_API std::unique_ptr<HidDevice> openHidDevice(const std::string &path);

// With STUDIO_HID=virtual the devices are virtual ones configured by the environment:
// - STUDIO_HID_DEVICES: the devices, separated by ";", each "<vendor>:<product>:<input report
//   length>" with vendor and product in hex (069b:3008:6); their paths are "virtual:<index>".
// - STUDIO_HID_FEED: an opened device reads this file: each line of hex bytes (spaces between
//   bytes optional) is one input report; blank lines and lines beginning with "#" are skipped,
//   and lines appended later arrive later. Opening fails when the file cannot be read; once the
//   file is gone, reading fails (the device was unplugged).
// Otherwise the system's devices through hidapi (hidraw).

// The longest input report a HID report descriptor declares, in bytes with the report number
// counted, and whether the device numbers its reports; 0 for a descriptor that declares none or
// is damaged.
PLATFORM_API size_t hidInputReportLength(const uint8_t *descriptor, size_t size, bool &numbered);

} // namespace platform
