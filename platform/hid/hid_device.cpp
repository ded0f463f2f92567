// Choosing the HID backend, and the report descriptor's input report length.
#include "platform/hid/hid_device.h"

#include "platform/hid/hid_backends.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {
namespace {

// Sends listing and opening to the virtual or the hidraw backend, and measures input reports by
// walking a report descriptor item by item. The environment is looked up on each call, so a path
// listed under one setting of STUDIO_HID goes to the other backend if the setting changes before
// it is opened.
bool virtualBackend() {
    const char *backend = std::getenv("STUDIO_HID");
    return backend != nullptr && std::strcmp(backend, "virtual") == 0;
}

} // namespace

std::vector<HidDeviceInfo> listHidDevices() {
    return virtualBackend() ? listVirtualHidDevices() : listHidrawDevices();
}

std::unique_ptr<HidDevice> openHidDevice(const std::string &path) {
    return virtualBackend() ? openVirtualHidDevice(path) : openHidrawDevice(path);
}

// numbered is set as soon as a report number item is met, so it can already be true when a damaged
// item further on makes the result 0.
size_t hidInputReportLength(const uint8_t *descriptor, size_t size, bool &numbered) {
    struct Globals {
        uint32_t reportSize = 0;
        uint32_t reportCount = 0;
        uint32_t reportId = 0;
    };
    Globals globals;
    std::vector<Globals> stack;
    std::map<uint32_t, uint64_t> inputBits; // by report number
    numbered = false;
    size_t at = 0;
    while (at < size) {
        uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) { // long item: size byte, tag byte, data
            // The first test must stay first: it keeps the read of the size byte inside the
            // descriptor.
            if (at + 2 >= size || at + 3 + descriptor[at + 1] > size)
                return 0;
            at += 3 + descriptor[at + 1];
            continue;
        }
        // The two low bits give the data size, with 3 meaning 4 bytes: 0x75 is item 0x74 with one
        // data byte.
        size_t dataSize = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        if (at + 1 + dataSize > size)
            return 0;
        uint32_t value = 0;
        for (size_t i = 0; i < dataSize; i++)
            value |= static_cast<uint32_t>(descriptor[at + 1 + i]) << (8 * i);
        switch (prefix & 0xFC) {
        case 0x80: // Input
            // Input items with the same report number add up. The product is taken in 64 bits
            // because both factors can fill 32.
            inputBits[globals.reportId] += uint64_t{globals.reportSize} * globals.reportCount;
            break;
        case 0x74:
            globals.reportSize = value;
            break;
        case 0x94:
            globals.reportCount = value;
            break;
        case 0x84:
            globals.reportId = value;
            numbered = true;
            break;
        case 0xA4: // Push
            stack.push_back(globals);
            break;
        case 0xB4: // Pop
            if (stack.empty())
                return 0;
            globals = stack.back();
            stack.pop_back();
            break;
        default:
            break;
        }
        at += 1 + dataSize;
    }
    uint64_t longest = 0;
    for (const auto &[id, bits] : inputBits)
        longest = std::max(longest, bits);
    if (longest == 0)
        return 0;
    // Bits are rounded up to whole bytes, then one byte is added for the report number even if the
    // device numbers none: 12 bits give 2 + 1 = 3.
    return static_cast<size_t>((longest + 7) / 8) + 1;
}

} // namespace platform
