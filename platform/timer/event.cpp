// Events on a mutex and a condition variable.
#include <chrono>

#include "platform/timer/event.h"

namespace platform {

Event::Event(Kind kind, bool initiallySet) : kind(kind), signalled(initiallySet) {}

void Event::set() {
    {
        std::lock_guard<std::mutex> guard(lock);
        signalled = true;
    }
    // One waiter is enough for an auto-reset event, since the first to wake clears the flag; a
    // manual-reset flag stays set for all of them.
    if (kind == AUTO_RESET)
        changed.notify_one();
    else
        changed.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> guard(lock);
    signalled = false;
}

void Event::wait() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return signalled; });
    // Cleared under the same lock that saw it set, so one set() cannot pass two waiters.
    if (kind == AUTO_RESET)
        signalled = false;
}

bool Event::waitFor(int milliseconds) {
    std::unique_lock<std::mutex> guard(lock);
    // A negative time counts as 0; the flag is still tested once then, which tryWait() relies on.
    if (!changed.wait_for(guard, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                          [this] { return signalled; }))
        return false;
    if (kind == AUTO_RESET)
        signalled = false;
    return true;
}

bool Event::tryWait() {
    return waitFor(0);
}

} // namespace platform
