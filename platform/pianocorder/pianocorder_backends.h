// The Pianocorder device backends behind openPianocorderDevice (internal to the platform layer).
#pragma once

#include "platform/pianocorder/pianocorder_device.h"

namespace platform {

// Writes one frame as a single write; true only when all 16 bytes went out.
bool writeWholeFrame(int fd, const uint8_t *frame);

// The interface's character device, taking over the open descriptor.
std::unique_ptr<PianocorderDevice> openLinuxPianocorderDevice(int fd);

// An ordinary file or FIFO standing in for the device, taking over the open descriptor.
std::unique_ptr<PianocorderDevice> openFilePianocorderDevice(int fd);

} // namespace platform
