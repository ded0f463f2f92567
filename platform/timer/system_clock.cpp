// The machine's clock: steady_clock for intervals, time() for the time of day.
#include <chrono>

#include "platform/timer/clock.h"

namespace platform {

namespace {

class SystemClock final : public Clock {
  public:
    int64_t nowMicroseconds() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::time_t wallSeconds() const override { return std::time(nullptr); }
    bool runsByItself() const override { return true; }
    int addAdvanceListener(std::function<void()>) override { return 0; }
    void removeAdvanceListener(int) override {}
};

} // namespace

Clock &systemClock() {
    static SystemClock clock;
    return clock;
}

} // namespace platform
