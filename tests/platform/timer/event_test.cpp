/*
 * Checks both kinds of event, on one thread and between two: an auto-reset event is cleared by the
 * wait it lets through, while a manual-reset one stays set until reset is called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/timer/event.h"

using platform::Event;

TEST(EventTest, AutoResetLetsOneWaitThrough) {
    Event event(Event::AUTO_RESET);
    EXPECT_FALSE(event.tryWait());
    event.set();
    EXPECT_TRUE(event.tryWait());
    EXPECT_FALSE(event.tryWait()); // cleared by the first wait
    event.set();
    event.set(); // sets do not count up
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(1));
}

TEST(EventTest, ManualResetStaysSetUntilReset) {
    Event event(Event::MANUAL_RESET, true);
    EXPECT_TRUE(event.tryWait());
    EXPECT_TRUE(event.tryWait());
    event.reset();
    EXPECT_FALSE(event.waitFor(1));
}

TEST(EventTest, WaitReturnsWhenAnotherThreadSets) {
    Event event(Event::AUTO_RESET);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.wait();
        woke = true;
    });
    // This may run before the waiter reaches wait; the event keeps the signal, so either order
    // works.
    event.set();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_FALSE(event.tryWait()); // the waiter took the signal
}
