// One-shot timers: each runs its callback once, after a delay, on the timer thread. A callback
// may schedule further timers (a timer re-armed by its own callback never stacks up behind a
// slow callback). Delays are measured on a Clock, so tests can drive timers with a FakeClock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/platform_api.h"
#include "platform/timer/clock.h"

namespace platform {

class PLATFORM_API TimerThread {
  public:
    using TimerId = uint64_t; // 0 is never a timer
    using Callback = std::function<void()>;

    // The thread starts with the first timer scheduled.
    explicit TimerThread(Clock &clock = systemClock());
    // Cancels every pending timer, waits for a running callback and joins the thread. Must not
    // run on the timer thread itself (from a callback).
    ~TimerThread();
    TimerThread(const TimerThread &) = delete;
    TimerThread &operator=(const TimerThread &) = delete;

    // Runs callback once, delayMilliseconds (0 or more) from now. Returns 0 when the timer cannot
    // be set (the thread cannot be started or the timer thread is shutting down).
    TimerId schedule(int delayMilliseconds, Callback callback);

    // Removes a pending timer; true when it was still pending (its callback will not run).
    // When its callback is running on the timer thread, waits for it to return, unless cancel
    // is called from that callback itself.
    bool cancel(TimerId id);

    // Timers still pending.
    std::size_t pendingCount();

    // Waits until no callback runs and no pending timer is due by the clock's present time. With
    // a FakeClock, advance and then wait here: every timer due by then has run.
    void waitUntilIdle();

    Clock &clock() { return timeSource; }

  private:
    struct Timer {
        TimerId id;
        Callback callback;
    };

    void run();

    Clock &timeSource;
    int listenerId = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable callbackDone;
    std::multimap<int64_t, Timer> timers; // by due time in microseconds
    TimerId nextId = 1;
    TimerId runningId = 0;
    std::thread::id timerThreadId;
    bool wakeRequested = false;
    bool stopping = false;
    std::thread thread;
};

} // namespace platform
