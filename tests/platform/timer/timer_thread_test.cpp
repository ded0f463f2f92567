/*
 * Checks one-shot timers whose callbacks run on a thread of their own. On a fake clock the test
 * moves time by hand and waits until the timers are idle, which makes order and counts exact. Two
 * tests on the real clock use events to show that cancel waits for a running callback and that
 * destruction drops what is still pending.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/timer/event.h"
#include "platform/timer/timer_thread.h"

using platform::Event;
using platform::FakeClock;
using platform::TimerThread;

namespace {

// Timers on a clock that moves only when the test advances it.
class FakeTimers : public ::testing::Test {
  protected:
    // Waiting after the step lets due callbacks finish first; a check straight after moving the
    // clock would race with them.
    void advance(int milliseconds) {
        clock.advanceMilliseconds(milliseconds);
        timers.waitUntilIdle();
    }
    void record(const char *name) {
        std::lock_guard<std::mutex> guard(lock);
        ran.emplace_back(name);
    }
    std::vector<std::string> ranSoFar() {
        std::lock_guard<std::mutex> guard(lock);
        return ran;
    }

    FakeClock clock;
    // Declared after the clock it is built on, so it is destroyed before it.
    TimerThread timers{clock};
    std::mutex lock;
    std::vector<std::string> ran;
};

} // namespace

TEST_F(FakeTimers, CallbacksRunOnceWhenDueInDueOrder) {
    ASSERT_NE(timers.schedule(50, [this] { record("late"); }), 0u);
    ASSERT_NE(timers.schedule(20, [this] { record("early"); }), 0u);
    ASSERT_NE(timers.schedule(0, [this] { record("now"); }), 0u);
    // A delay of 0 is due at once, so "now" runs without the clock moving.
    timers.waitUntilIdle();
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now"}));

    advance(19);
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now"}));
    advance(1);
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now", "early"}));
    advance(100);
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"now", "early", "late"}));
    advance(100);
    EXPECT_EQ(ranSoFar().size(), 3u);
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(FakeTimers, CallbackCanRearmItself) {
    std::atomic<int> count{0};
    // The function captures itself by reference to schedule its next run, so it must stay alive
    // until the last run is over. Runs 1 and 2 schedule another and run 3 does not.
    std::function<void()> tick = [&] {
        if (++count < 3)
            timers.schedule(30, tick);
    };
    timers.schedule(30, tick);
    for (int expected = 1; expected <= 3; expected++) {
        advance(29);
        EXPECT_EQ(count, expected - 1);
        advance(1);
        EXPECT_EQ(count, expected);
    }
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(FakeTimers, CancelRemovesPendingTimer) {
    TimerThread::TimerId id = timers.schedule(10, [this] { record("cancelled"); });
    TimerThread::TimerId other = timers.schedule(10, [this] { record("kept"); });
    EXPECT_TRUE(timers.cancel(id));
    EXPECT_FALSE(timers.cancel(id)); // no longer pending
    EXPECT_FALSE(timers.cancel(0));
    advance(10);
    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"kept"}));
    EXPECT_FALSE(timers.cancel(other)); // already ran
}

TEST_F(FakeTimers, CallbackMayCancelItselfAndOthers) {
    // Captured by reference, because the id exists only after schedule returns. The clock stands
    // still until then, so the callback cannot read it too early.
    TimerThread::TimerId self = 0;
    TimerThread::TimerId victim = timers.schedule(20, [this] { record("victim"); });
    // Both flags start as the opposite of what is expected, so a callback that never ran would
    // fail the test.
    std::atomic<bool> cancelledSelf{true}, cancelledVictim{false};
    self = timers.schedule(10, [&] {
        cancelledSelf = timers.cancel(self); // running: neither pending nor waited for
        cancelledVictim = timers.cancel(victim);
    });
    // Both timers are due by now, but the one due at 10 runs first and removes the one due at 20
    // before its turn.
    advance(30);
    EXPECT_FALSE(cancelledSelf);
    EXPECT_TRUE(cancelledVictim);
    EXPECT_TRUE(ranSoFar().empty());
}

TEST(TimerThreadTest, CancelWaitsForRunningCallback) {
    TimerThread timers;
    Event started(Event::MANUAL_RESET), release(Event::MANUAL_RESET);
    std::atomic<bool> callbackFinished{false};
    TimerThread::TimerId id = timers.schedule(0, [&] {
        started.set();
        release.wait();
        callbackFinished = true;
    });
    // Cancel has something to wait for only once the callback is known to be running.
    ASSERT_TRUE(started.waitFor(5000));

    std::atomic<bool> cancelReturned{false};
    bool finishedWhenCancelReturned = false;
    std::thread canceller([&] {
        timers.cancel(id);
        // A plain bool is enough here, since the test reads it only after joining this thread.
        finishedWhenCancelReturned = callbackFinished;
        cancelReturned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // room for a cancel that does not wait
    EXPECT_FALSE(cancelReturned);
    release.set();
    canceller.join();
    EXPECT_TRUE(finishedWhenCancelReturned);
}

TEST(TimerThreadTest, RunsOnTheRealClockAndDropsPendingTimersOnDestruction) {
    Event fired(Event::MANUAL_RESET);
    std::atomic<bool> lateRan{false};
    {
        TimerThread timers;
        timers.schedule(5, [&] { fired.set(); });
        timers.schedule(60 * 60 * 1000, [&] { lateRan = true; });
        EXPECT_TRUE(fired.waitFor(5000));
        EXPECT_EQ(timers.pendingCount(), 1u);
    } // must not wait an hour
    EXPECT_FALSE(lateRan);
}
