// A stop request that a worker thread waits on with a timeout measured on a Clock, so that tests
// can drive the worker's timing with a FakeClock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/timer/clock.h"

class StopSignal {
  public:
    explicit StopSignal(platform::Clock &clock);
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    // Stays set; every present and later wait returns at once.
    void set();
    bool isSet();

    // Waits until the clock reaches deadlineMicroseconds or the signal is set; true when set.
    bool waitUntil(int64_t deadlineMicroseconds);
    // Waits the given time from now on the clock; true when set.
    bool waitFor(int milliseconds);

    platform::Clock &clock() { return timeSource; }

  private:
    platform::Clock &timeSource;
    int listenerId = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool stopped = false;
};
