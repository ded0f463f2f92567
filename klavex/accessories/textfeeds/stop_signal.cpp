/*
 * Blocks a thread until a stop flag is raised or a clock reaches a deadline, whichever comes
 * first. One mutex guards the flag, and one condition variable wakes the waiters, who check flag
 * and clock again after each wake. With a clock that does not run by itself, a listener on that
 * clock supplies the wakes that passing time would otherwise bring.
 */
#include "klavex/accessories/textfeeds/stop_signal.h"

#include <chrono>

StopSignal::StopSignal(platform::Clock &clock) : timeSource(clock) {
    // A clock that moves only when told wakes the waiters whenever it moves.
    if (!timeSource.runsByItself())
        listenerId = timeSource.addAdvanceListener([this] {
            // Taking the lock keeps this wake from falling between a waiter's look at the clock
            // and the start of its wait, where it would be lost.
            std::lock_guard<std::mutex> guard(lock);
            changed.notify_all();
        });
}

StopSignal::~StopSignal() {
    // Zero means that no listener was added, as with a clock that runs by itself.
    if (listenerId != 0)
        timeSource.removeAdvanceListener(listenerId);
}

void StopSignal::set() {
    std::lock_guard<std::mutex> guard(lock);
    stopped = true;
    changed.notify_all();
}

bool StopSignal::isSet() {
    std::lock_guard<std::mutex> guard(lock);
    return stopped;
}

bool StopSignal::waitUntil(int64_t deadlineMicroseconds) {
    std::unique_lock<std::mutex> guard(lock);
    // A wake may be spurious or come from a clock step short of the deadline, so each pass tests
    // both conditions again. The flag is tested first and so wins over a deadline that has already
    // passed.
    for (;;) {
        if (stopped)
            return true;
        int64_t remaining = deadlineMicroseconds - timeSource.nowMicroseconds();
        if (remaining <= 0)
            return false;
        if (timeSource.runsByItself())
            changed.wait_for(guard, std::chrono::microseconds(remaining));
        else
            changed.wait(guard);
    }
}

bool StopSignal::waitFor(int milliseconds) {
    return waitUntil(timeSource.nowMicroseconds() + int64_t{milliseconds} * 1000);
}
