// The timer thread: sleeps until the earliest due timer (or, on a manual clock, until the clock
// is advanced), then runs the due callbacks one by one without holding its lock, so a callback
// may schedule or cancel timers.
#include <chrono>
#include <system_error>

#include "platform/timer/timer_thread.h"

namespace platform {

TimerThread::TimerThread(Clock &clock) : timeSource(clock) {
    // Runs on the thread that advances the clock. Taking the lock means an advance made after
    // run() has read the time can set the flag only once run() is waiting, so the wake-up is not
    // lost.
    listenerId = timeSource.addAdvanceListener([this] {
        std::lock_guard<std::mutex> guard(lock);
        wakeRequested = true;
        wake.notify_all();
    });
}

TimerThread::~TimerThread() {
    // Comes before the lock is taken: a FakeClock holds its listener lock while the listener waits
    // for ours, so the opposite order could deadlock.
    timeSource.removeAdvanceListener(listenerId);
    std::thread worker;
    {
        std::unique_lock<std::mutex> guard(lock);
        stopping = true;
        timers.clear();
        wake.notify_all();
        callbackDone.notify_all();
        // Moved out so that the join happens without the lock, which run() needs in order to see
        // stopping and return.
        worker = std::move(thread);
    }
    if (worker.joinable())
        worker.join();
}

TimerThread::TimerId TimerThread::schedule(int delayMilliseconds, Callback callback) {
    if (!callback)
        return 0;
    std::lock_guard<std::mutex> guard(lock);
    if (stopping)
        return 0;
    if (!thread.joinable()) {
        try {
            thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            return 0;
        }
    }
    // The delay is widened before it is multiplied, so long delays do not overflow an int. With
    // the clock at 2000, a delay of 5 ms falls due at 2000 + 5 * 1000 = 7000.
    int64_t due = timeSource.nowMicroseconds() +
                  static_cast<int64_t>(delayMilliseconds < 0 ? 0 : delayMilliseconds) * 1000;
    TimerId id = nextId++;
    timers.emplace(due, Timer{id, std::move(callback)});
    wakeRequested = true;
    wake.notify_all();
    return id;
}

bool TimerThread::cancel(TimerId id) {
    if (id == 0)
        return false;
    std::unique_lock<std::mutex> guard(lock);
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.id == id) {
            timers.erase(it);
            return true;
        }
    }
    // The timer is not pending, so it has run, is running or never existed. Only a running one
    // makes this wait; on the timer thread the wait would never end, as the callback would be
    // waiting for its own return.
    if (std::this_thread::get_id() != timerThreadId)
        callbackDone.wait(guard, [&] { return runningId != id; });
    return false;
}

std::size_t TimerThread::pendingCount() {
    std::lock_guard<std::mutex> guard(lock);
    return timers.size();
}

void TimerThread::waitUntilIdle() {
    std::unique_lock<std::mutex> guard(lock);
    if (std::this_thread::get_id() == timerThreadId)
        return; // a callback cannot wait for itself
    // A due timer leaves the map before its callback runs, so an empty map alone does not mean
    // idle; runningId covers that gap.
    callbackDone.wait(guard, [this] {
        return stopping ||
               (runningId == 0 && (timers.empty() || timers.begin()->first > timeSource.nowMicroseconds()));
    });
}

void TimerThread::run() {
    std::unique_lock<std::mutex> guard(lock);
    timerThreadId = std::this_thread::get_id();
    while (!stopping) {
        if (timers.empty()) {
            wake.wait(guard, [this] { return stopping || !timers.empty(); });
            continue;
        }
        int64_t now = timeSource.nowMicroseconds();
        auto first = timers.begin();
        if (first->first > now) {
            wakeRequested = false;
            // With the first timer due at 7000 and now at 4500, this sleeps at most 2500
            // microseconds; a notify from schedule() ends it sooner.
            if (timeSource.runsByItself())
                wake.wait_for(guard, std::chrono::microseconds(first->first - now));
            else
                wake.wait(guard, [this] { return stopping || wakeRequested; });
            // Re-examine: a timer may have been added, cancelled or come due meanwhile.
            continue;
        }
        Timer timer = std::move(first->second);
        timers.erase(first);
        // Set in the same hold of the lock that erased the timer, so cancel() finds it either
        // pending or running, never in between.
        runningId = timer.id;
        guard.unlock();
        timer.callback();
        guard.lock();
        runningId = 0;
        callbackDone.notify_all();
    }
}

} // namespace platform
