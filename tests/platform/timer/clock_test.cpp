/*
 * Checks that the fake clock moves only when told to, with a wall time that can also be set alone,
 * and that the system clock runs forward and agrees with the time of day.
 */
#include <gtest/gtest.h>

#include "platform/timer/clock.h"

using platform::FakeClock;

TEST(FakeClockTest, AdvanceMovesBothTimesAndTellsListeners) {
    FakeClock clock(5000, 1000);
    int calls = 0;
    int id = clock.addAdvanceListener([&] { calls++; });

    clock.advanceMilliseconds(1500);
    EXPECT_EQ(clock.nowMicroseconds(), 5000 + 1500000);
    EXPECT_EQ(clock.nowMilliseconds(), 1505);
    EXPECT_EQ(clock.wallSeconds(), 1001); // whole seconds crossed only
    clock.advanceMilliseconds(500);
    // The half second left from the first step is not lost: 1.5 s and 0.5 s move the wall time
    // from 1000 to 1002.
    EXPECT_EQ(clock.wallSeconds(), 1002);
    EXPECT_EQ(calls, 2);

    clock.removeAdvanceListener(id);
    clock.advanceMicroseconds(-100000); // never goes back
    EXPECT_EQ(clock.nowMicroseconds(), 5000 + 2000000);
    EXPECT_EQ(calls, 2);
}

TEST(FakeClockTest, WallTimeCanBeSetAlone) {
    FakeClock clock(0, 0);
    clock.setWallSeconds(1765800000);
    EXPECT_EQ(clock.wallSeconds(), 1765800000);
    EXPECT_EQ(clock.nowMicroseconds(), 0);
}

TEST(SystemClockTest, MonotonicAndNearTheTimeOfDay) {
    platform::Clock &clock = platform::systemClock();
    EXPECT_TRUE(clock.runsByItself());
    int64_t first = clock.nowMicroseconds();
    EXPECT_GE(clock.nowMicroseconds(), first);
    // The second may change between the two readings, so a difference of one is accepted.
    EXPECT_LE(std::abs(clock.wallSeconds() - std::time(nullptr)), 1);
}
