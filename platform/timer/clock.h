// Clocks: a monotonic time for timers and intervals and the wall-clock time of day, behind one
// interface so that tests can put a clock in place that only moves when they advance it.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/platform_api.h"

namespace platform {

class PLATFORM_API Clock {
  public:
    virtual ~Clock() = default;

    // Monotonic time in microseconds from an arbitrary start; never goes back.
    virtual int64_t nowMicroseconds() const = 0;
    int64_t nowMilliseconds() const { return nowMicroseconds() / 1000; }

    // Wall-clock time in seconds since 1970 (UTC), as time() gives it.
    virtual std::time_t wallSeconds() const = 0;

    // True when time passes by itself, so a waiter may sleep until a deadline. A clock that
    // moves only when told calls its advance listeners instead.
    virtual bool runsByItself() const = 0;

    // Called (on the advancing thread) whenever a manual clock moves; a real clock never calls.
    // Returns an id for removeAdvanceListener.
    virtual int addAdvanceListener(std::function<void()> listener) = 0;
    virtual void removeAdvanceListener(int id) = 0;
};

// The machine's clock: std::chrono::steady_clock and time().
PLATFORM_API Clock &systemClock();

// A clock for tests: starts at the given times and moves only through advance().
class PLATFORM_API FakeClock : public Clock {
  public:
    explicit FakeClock(int64_t startMicroseconds = 0, std::time_t startWallSeconds = 1767225600);

    int64_t nowMicroseconds() const override;
    std::time_t wallSeconds() const override;
    bool runsByItself() const override { return false; }
    int addAdvanceListener(std::function<void()> listener) override;
    void removeAdvanceListener(int id) override;

    // Moves both times forward (the wall clock by whole seconds crossed) and tells the listeners.
    void advanceMicroseconds(int64_t microseconds);
    void advanceMilliseconds(int64_t milliseconds) { advanceMicroseconds(milliseconds * 1000); }
    // Sets the wall-clock time alone (monotonic time is left as it is).
    void setWallSeconds(std::time_t seconds);

  private:
    std::atomic<int64_t> microseconds;
    std::atomic<int64_t> wallMicroseconds;
    std::mutex listenerLock;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextListenerId = 1;
};

} // namespace platform
