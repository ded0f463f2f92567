// Events: a flag threads wait on, set by another thread. An auto-reset event lets one waiter
// through per set() and clears itself; a manual-reset event stays set until reset().
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/platform_api.h"

namespace platform {

class PLATFORM_API Event {
  public:
    enum Kind { AUTO_RESET, MANUAL_RESET };

    explicit Event(Kind kind, bool initiallySet = false);
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void set();
    void reset();
    // Waits until set (an auto-reset event is then cleared again).
    void wait();
    // Waits at most the given time; true when the event was set.
    bool waitFor(int milliseconds);
    // True when set, without waiting (an auto-reset event is cleared by the test).
    bool tryWait();

  private:
    const Kind kind;
    bool signalled;
    std::mutex lock;
    std::condition_variable changed;
};

} // namespace platform
