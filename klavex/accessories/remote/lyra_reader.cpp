#include "klavex/accessories/remote/lyra_reader.h"

#include "klavex/accessories/remote/lyra_keys.h"
#include "platform/messagebox/message_box.h"
#include "runtime/corehandle.h"

namespace {

// How long one read waits before the thread looks at its stop request again.
constexpr int READ_SLICE_MILLISECONDS = 50;
// Room for any report, so that a longer one is seen as longer and ignored.
constexpr size_t REPORT_BUFFER_SIZE = 64;

} // namespace

LyraReader::LyraReader(platform::Clock &clock) : clock(clock) {}

LyraReader::~LyraReader() {
    stop();
}

bool LyraReader::start() {
    if (device != nullptr)
        return true;
    for (const platform::HidDeviceInfo &info : platform::listHidDevices()) {
        if (info.vendorId != LYRA_VENDOR_ID || info.productId != LYRA_PRODUCT_ID ||
            info.inputReportLength != LYRA_REPORT_LENGTH)
            continue;
        // The first match is the receiver; when it cannot be opened there is none.
        device = platform::openHidDevice(info.path);
        if (device == nullptr)
            return false;
        device->flush();
        stopEvent = std::make_unique<StopSignal>(clock);
        reading = true;
        thread = std::thread([this] { run(); });
        return true;
    }
    return false;
}

void LyraReader::stop() {
    if (device == nullptr)
        return;
    if (thread.joinable()) {
        stopEvent->set();
        thread.join();
    }
    stopEvent.reset();
    device.reset();
}

void LyraReader::run() {
    CoreHandle core;
    LyraKeys keys(core, [this](int milliseconds) { return !stopEvent->waitFor(milliseconds); });
    uint8_t report[REPORT_BUFFER_SIZE];
    while (!stopEvent->isSet()) {
        size_t length = 0;
        platform::HidReadResult result = device->read(report, sizeof report, length, READ_SLICE_MILLISECONDS);
        if (result == platform::HidReadResult::failed) {
            platform::showMessageBox(LYRA_ACCESS_ERROR, "Error", platform::MESSAGEBOX_OK);
            break;
        }
        if (result == platform::HidReadResult::report) {
            int32_t code = lyraKeyCode(report, length);
            if (code >= 0)
                keys.press(code);
        }
    }
    reading = false;
}
