// The HID backends behind listHidDevices and openHidDevice (internal to the platform layer).
#pragma once

#include "platform/hid/hid_device.h"

namespace platform {

// The system's devices through hidapi on hidraw.
std::vector<HidDeviceInfo> listHidrawDevices();
std::unique_ptr<HidDevice> openHidrawDevice(const std::string &path);

// Devices from STUDIO_HID_DEVICES, reading reports from STUDIO_HID_FEED.
std::vector<HidDeviceInfo> listVirtualHidDevices();
std::unique_ptr<HidDevice> openVirtualHidDevice(const std::string &path);

} // namespace platform
