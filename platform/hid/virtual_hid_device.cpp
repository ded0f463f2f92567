// Virtual HID devices for tests and machines without the hardware: listed from the environment,
// their input reports read from a feed file.
#include "platform/hid/hid_backends.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace platform {
namespace {

// How often a reader looks for lines appended to the feed.
constexpr int FEED_POLL_MILLISECONDS = 5;
// listVirtualHidDevices appends an index to this, and openVirtualHidDevice compares the whole
// path.
constexpr const char *PATH_PREFIX = "virtual:";

// An unset variable comes back as an empty string, since a std::string must not be built from a
// null pointer.
std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes of a feed line; false for a line that is no report (blank, comment, not hex).
bool parseReport(const std::string &line, std::vector<uint8_t> &bytes) {
    bytes.clear();
    size_t at = 0;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
        at++;
    if (at == line.size() || line[at] == '#')
        return false;
    // The first digit of a byte waits here until its second arrives; -1 means none is waiting. "01
    // a0" and "01a0" both give the bytes 0x01 and 0xA0, while "0 1" is refused at the space.
    int high = -1;
    for (; at < line.size(); at++) {
        char c = line[at];
        // A carriage return counts as space too, so lines ending in CR LF parse like the others.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (high >= 0)
                return false; // half a byte
            continue;
        }
        int digit = hexDigit(c);
        if (digit < 0)
            return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // A digit still waiting means an odd number of digits, and the line is refused. bytes may then
    // hold the part already parsed, so callers use it only on true.
    return high < 0 && !bytes.empty();
}

// Keeps no file open between polls, only a byte offset into the feed. Each opened device starts at
// 0 and goes through the feed on its own.
class VirtualHidDevice : public HidDevice {
  public:
    explicit VirtualHidDevice(std::string feedPath) : feedPath(std::move(feedPath)) {}

    HidReadResult read(uint8_t *buffer, size_t size, size_t &length, int timeoutMilliseconds) override {
        length = 0;
        // The deadline is fixed once for all polls. The feed is tried before the clock is looked
        // at, so a timeout of 0 still delivers a report that is waiting.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        for (;;) {
            std::vector<uint8_t> report;
            HidReadResult result = nextReport(report);
            if (result == HidReadResult::failed)
                return result;
            if (result == HidReadResult::report) {
                // What does not fit in buffer is lost: nextReport has already moved past the whole
                // line.
                length = std::min(size, report.size());
                std::memcpy(buffer, report.data(), length);
                return result;
            }
            if (std::chrono::steady_clock::now() >= giveUp)
                return HidReadResult::timeout;
            std::this_thread::sleep_for(std::chrono::milliseconds(FEED_POLL_MILLISECONDS));
        }
    }

    void flush() override {
        std::vector<uint8_t> report;
        // Each call steps over one report line. An unfinished last line is left alone and can
        // still be read once its newline arrives.
        while (nextReport(report) == HidReadResult::report) {
        }
    }

    // True when the feed is a file that can be read.
    bool open() {
        struct stat state {};
        // Checked before fopen, which on a named pipe would block until something opens it for
        // writing.
        if (::stat(feedPath.c_str(), &state) != 0 || !S_ISREG(state.st_mode))
            return false;
        std::FILE *file = std::fopen(feedPath.c_str(), "rb");
        if (file == nullptr)
            return false;
        std::fclose(file);
        return true;
    }

  private:
    // The next complete line's report; timeout when no complete report line is there yet.
    HidReadResult nextReport(std::vector<uint8_t> &report) {
        // Opening by name every time is how a removed feed is noticed: fopen fails and the reader
        // gets failed.
        std::FILE *file = std::fopen(feedPath.c_str(), "rb");
        if (file == nullptr)
            return HidReadResult::failed;
        HidReadResult result = HidReadResult::timeout;
        if (std::fseek(file, offset, SEEK_SET) == 0) {
            std::string line;
            int c;
            long consumed = offset;
            while ((c = std::fgetc(file)) != EOF) {
                consumed++;
                if (c != '\n') {
                    line += static_cast<char>(c);
                    continue;
                }
                // The offset moves only past a newline, so a line still being written is read
                // again from its start next time. With "01 02" and a newline followed by "03", the
                // first call returns the two bytes and leaves the offset at 6; the next finds no
                // newline and it stays 6. Lines that are no report are passed over for good.
                offset = consumed;
                if (parseReport(line, report)) {
                    result = HidReadResult::report;
                    break;
                }
                line.clear();
            }
        }
        std::fclose(file);
        return result;
    }

    std::string feedPath;
    long offset = 0;
};

} // namespace

std::vector<HidDeviceInfo> listVirtualHidDevices() {
    std::vector<HidDeviceInfo> devices;
    std::string all = environment("STUDIO_HID_DEVICES");
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(';', start);
        // The last entry needs no separator after it.
        if (end == std::string::npos)
            end = all.size();
        std::string entry = all.substr(start, end - start);
        unsigned vendor = 0, product = 0, length = 0;
        char extra = 0;
        // The final %c catches anything after the length: "069b:3008:6" converts 3 fields and is
        // taken, "069b:3008:6x" converts 4 and is dropped. A dropped entry uses up no index,
        // because the path is numbered by the devices accepted so far.
        if (std::sscanf(entry.c_str(), "%x:%x:%u%c", &vendor, &product, &length, &extra) == 3 &&
            vendor <= 0xFFFF && product <= 0xFFFF)
            devices.push_back({PATH_PREFIX + std::to_string(devices.size()), static_cast<uint16_t>(vendor),
                               static_cast<uint16_t>(product), length});
        start = end + 1;
    }
    return devices;
}

std::unique_ptr<HidDevice> openVirtualHidDevice(const std::string &path) {
    // The list is built again from the environment, so a path opens only while STUDIO_HID_DEVICES
    // still yields it.
    bool listed = false;
    for (const HidDeviceInfo &device : listVirtualHidDevices())
        listed = listed || device.path == path;
    if (!listed)
        return nullptr;
    auto device = std::make_unique<VirtualHidDevice>(environment("STUDIO_HID_FEED"));
    // A feed that cannot be read is refused here, before the caller holds a device.
    if (!device->open())
        return nullptr;
    return device;
}

} // namespace platform
