// A clock that moves only when a test advances it.
#include "platform/timer/clock.h"

namespace platform {

FakeClock::FakeClock(int64_t startMicroseconds, std::time_t startWallSeconds)
    : microseconds(startMicroseconds), wallMicroseconds(static_cast<int64_t>(startWallSeconds) * 1000000) {}

int64_t FakeClock::nowMicroseconds() const {
    return microseconds.load();
}

std::time_t FakeClock::wallSeconds() const {
    return static_cast<std::time_t>(wallMicroseconds.load() / 1000000);
}

int FakeClock::addAdvanceListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(listenerLock);
    int id = nextListenerId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void FakeClock::removeAdvanceListener(int id) {
    std::lock_guard<std::mutex> guard(listenerLock);
    std::erase_if(listeners, [id](const auto &entry) { return entry.first == id; });
}

void FakeClock::advanceMicroseconds(int64_t amount) {
    if (amount < 0)
        amount = 0; // monotonic time never goes back
    microseconds += amount;
    wallMicroseconds += amount;
    // Listeners are called under listenerLock so that none is removed (and destroyed) meanwhile.
    // The time itself is atomic: a listener's owner may read it while holding its own locks.
    std::lock_guard<std::mutex> guard(listenerLock);
    for (auto &entry : listeners)
        entry.second();
}

void FakeClock::setWallSeconds(std::time_t seconds) {
    wallMicroseconds = static_cast<int64_t>(seconds) * 1000000;
}

} // namespace platform
