// LyraReader: the Lyra remote's USB receiver and the thread that reads its key reports. Started
// once when the component is created; stopped when it is destroyed. Without a receiver nothing
// starts and nothing is reported; a receiver that fails while being read (unplugged) is reported
// once and stays dead until the component is loaded again.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "klavex/accessories/textfeeds/stop_signal.h"
#include "platform/hid/hid_device.h"

inline constexpr uint16_t LYRA_VENDOR_ID = 0x069B;
inline constexpr uint16_t LYRA_PRODUCT_ID = 0x3008;
inline constexpr size_t LYRA_REPORT_LENGTH = 6;
inline constexpr const char *LYRA_ACCESS_ERROR = "Unable to access Lyra remote!";

class LyraReader {
  public:
    explicit LyraReader(platform::Clock &clock = platform::systemClock());
    // Stops the thread if it still runs.
    ~LyraReader();
    LyraReader(const LyraReader &) = delete;
    LyraReader &operator=(const LyraReader &) = delete;

    // Finds and opens the receiver, then starts the reader thread; false when there is none.
    bool start();
    // Ends the thread and waits for it, then closes the receiver.
    void stop();

    // True while the receiver is open (from start until stop, also after the thread ended).
    bool hasDevice() const { return device != nullptr; }
    // True from start until the thread ended (by stop or by a failed read).
    bool isReading() const { return reading; }

  private:
    void run();

    platform::Clock &clock;
    std::unique_ptr<platform::HidDevice> device;
    std::unique_ptr<StopSignal> stopEvent;
    std::atomic<bool> reading{false};
    std::thread thread;
};
