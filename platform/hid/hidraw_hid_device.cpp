// HID devices through hidapi on hidraw. hidraw hands over a report without its number when the
// device numbers none; such reports get a leading 0 here, as the interface promises.
#include "platform/hid/hid_backends.h"

#include <hidapi/hidapi.h>

#include <fstream>
#include <iterator>
#include <mutex>

namespace platform {
namespace {

// Lists and opens hidraw devices through hidapi, after a single hid_init whose outcome holds for
// the rest of the process, so a failure is not tried again. Listing and opening both parse the
// report descriptor from sysfs: the list keeps the input report length, while opening keeps
// whether reports are numbered and gives that to HidrawDevice, whose read shapes its reports by
// it.
bool initialised() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = hid_init() == 0; });
    return ready;
}

// The report descriptor that the kernel shows for /dev/hidrawN.
std::vector<uint8_t> reportDescriptor(const std::string &path) {
    size_t slash = path.rfind('/');
    std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
    // A descriptor that cannot be read comes back empty, which hidInputReportLength turns into
    // length 0 and an unnumbered device.
    std::ifstream in("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HidrawDevice : public HidDevice {
  public:
    // Takes over the open device; the destructor closes it.
    HidrawDevice(hid_device *device, bool numbered) : device(device), numbered(numbered) {}
    ~HidrawDevice() override { hid_close(device); }

    HidReadResult read(uint8_t *buffer, size_t size, size_t &length, int timeoutMilliseconds) override {
        length = 0;
        // Without numbering, the report is read one byte into the buffer to leave room for the
        // leading 0, so 5 bytes received give a length of 6. A buffer with no room beyond that
        // byte fails.
        size_t offset = numbered ? 0 : 1;
        if (size <= offset)
            return HidReadResult::failed;
        int got = hid_read_timeout(device, buffer + offset, size - offset, timeoutMilliseconds);
        if (got < 0)
            return HidReadResult::failed;
        if (got == 0)
            return HidReadResult::timeout;
        if (!numbered)
            buffer[0] = 0;
        length = static_cast<size_t>(got) + offset;
        return HidReadResult::report;
    }

    void flush() override {
        // A timeout of 0 does not wait, so the loop ends once no report is pending or the device
        // fails.
        while (hid_read_timeout(device, scratch, sizeof scratch, 0) > 0) {
        }
    }

  private:
    hid_device *device;
    bool numbered;
    uint8_t scratch[256];
};

} // namespace

std::vector<HidDeviceInfo> listHidrawDevices() {
    std::vector<HidDeviceInfo> devices;
    if (!initialised())
        return devices;
    // Vendor 0 and product 0 match every device.
    hid_device_info *all = hid_enumerate(0, 0);
    for (hid_device_info *info = all; info != nullptr; info = info->next) {
        if (info->path == nullptr)
            continue;
        std::vector<uint8_t> descriptor = reportDescriptor(info->path);
        bool numbered = false;
        // The path is copied into a string here, because the list it points into is freed after
        // the loop.
        devices.push_back({info->path, info->vendor_id, info->product_id,
                           hidInputReportLength(descriptor.data(), descriptor.size(), numbered)});
    }
    hid_free_enumeration(all);
    return devices;
}

std::unique_ptr<HidDevice> openHidrawDevice(const std::string &path) {
    if (!initialised())
        return nullptr;
    std::vector<uint8_t> descriptor = reportDescriptor(path);
    bool numbered = false;
    // Called for numbered alone; the length is not needed to open the device.
    hidInputReportLength(descriptor.data(), descriptor.size(), numbered);
    hid_device *device = hid_open_path(path.c_str());
    if (device == nullptr)
        return nullptr;
    return std::make_unique<HidrawDevice>(device, numbered);
}

} // namespace platform
