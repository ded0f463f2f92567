// The console ticking by itself: a self re-arming one-shot timer while it is started.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/superscan_console.h"

namespace {

// Ticks are counted by the blink countdown, which every tick moves by one.
class TickingConsole : public ::testing::Test {
  protected:
    // Moving the clock only makes timers due; their callbacks run on the timer thread. Waiting
    // until it is idle lets a test read the console without racing a tick.
    void advance(int milliseconds) {
        clock.advanceMilliseconds(milliseconds);
        timers.waitUntilIdle();
    }
    int countdown() { return console.state().blinkCountdown; }

    // The order matters: the timer thread uses the clock and the console uses the timers, so the
    // console is destroyed first and the clock last.
    platform::FakeClock clock;
    platform::TimerThread timers{clock};
    SuperscanConsole console{SuperscanConsoleOptions{&timers, 30, {}}};
};

} // namespace

TEST_F(TickingConsole, TicksEveryThirtyMillisecondsOnceStarted) {
    advance(100);
    EXPECT_EQ(countdown(), 0) << "no ticks before start";
    EXPECT_EQ(timers.pendingCount(), 0u);

    ASSERT_TRUE(console.start());
    EXPECT_TRUE(SuperscanConsole::instance.names(&console));
    EXPECT_TRUE(console.isRunning());
    advance(29);
    EXPECT_EQ(countdown(), 0);
    advance(1);
    // From 0 the tick changes the phase and reloads the countdown to 16; later ticks count it
    // down.
    EXPECT_EQ(countdown(), 16); // first tick: the blink phase changed
    for (int expected = 15; expected >= 13; expected--) {
        // Stopping 1 ms short shows that a tick is neither early nor late, and that each one arms
        // the next for a full 30 ms.
        advance(29);
        EXPECT_EQ(countdown(), expected + 1);
        advance(1);
        EXPECT_EQ(countdown(), expected);
    }
    EXPECT_EQ(timers.pendingCount(), 1u) << "one tick pending at a time";
}

TEST_F(TickingConsole, FastModeWithABacklogTicksSooner) {
    ASSERT_TRUE(console.start());
    console.feedByte(SuperscanCode::FAST_ON);
    for (int i = 0; i < 12; i++)
        console.feedByte('A' + i);
    advance(30); // the first tick changes the blink phase and so takes one code: FAST_ON
    EXPECT_EQ(console.queuedBytes(), 12u);
    // The backlog above 2 is taken off the interval: 12 queued give 30 - 10 = 20 ms, and 11 give
    // 21 ms, so the pace slows as the queue empties.
    advance(19); // 12 queued: 30 - 10 ms
    EXPECT_EQ(console.queuedBytes(), 12u);
    advance(1);
    EXPECT_EQ(console.queuedBytes(), 11u);
    advance(20); // 11 queued: 30 - 9 ms
    EXPECT_EQ(console.queuedBytes(), 11u);
    advance(1);
    EXPECT_EQ(console.queuedBytes(), 10u);
}

TEST_F(TickingConsole, StopCancelsThePendingTick) {
    ASSERT_TRUE(console.start());
    advance(30);
    console.stop();
    EXPECT_FALSE(console.isRunning());
    EXPECT_EQ(timers.pendingCount(), 0u);
    int before = countdown();
    advance(300);
    // Ten intervals pass without a tick, so stopping also keeps the timer from being armed again.
    EXPECT_EQ(countdown(), before);

    // Started again, it ticks again from a reset state.
    console.feedByte('A');
    ASSERT_TRUE(console.start());
    EXPECT_FALSE(console.isBusy()) << "start resets the queue";
    advance(30);
    // A countdown that had merely carried on would now be 15.
    EXPECT_EQ(countdown(), 16);
}

TEST(ConsoleLifecycleTest, InstanceNamesTheLiveConsoleUntilItIsDestroyed) {
    platform::FakeClock clock;
    platform::TimerThread timers{clock};
    {
        SuperscanConsole console{SuperscanConsoleOptions{&timers, 30, {}}};
        // Constructing a console does not register it; only a successful start does.
        EXPECT_TRUE(SuperscanConsole::instance.names(nullptr));
        ASSERT_TRUE(console.start());
        EXPECT_TRUE(SuperscanConsole::instance.names(&console));
    }
    // The console was destroyed without a call to stop, so its destructor must both clear the
    // instance and cancel the pending tick, which would otherwise run on a dead object.
    EXPECT_TRUE(SuperscanConsole::instance.names(nullptr));
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(ConsoleLifecycleTest, WithoutTimingTheConsoleIsNeitherRunningNorLive) {
    // The process id keeps test processes that run at the same time from sharing a log.
    const std::filesystem::path boxes =
        std::filesystem::temp_directory_path() / ("console-boxes-" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(boxes);
    setenv("STUDIO_MESSAGEBOX_LOG", boxes.c_str(), 1);
    platform::FakeClock clock;
    platform::TimerThread timers{clock};
    // The third option decides whether timing is available; returning false makes start fail.
    SuperscanConsole console{SuperscanConsoleOptions{&timers, 30, [] { return false; }}};
    EXPECT_FALSE(console.start());
    // The variable belongs to the whole process, so it is removed before later tests run.
    unsetenv("STUDIO_MESSAGEBOX_LOG");
    // Nothing feeds it or waits for it, so a song can end.
    EXPECT_FALSE(console.isRunning());
    EXPECT_TRUE(SuperscanConsole::instance.names(nullptr));
    EXPECT_FALSE(console.isBusy());
    std::ifstream log(boxes);
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    // Title and text are separated by a tab, and the line break is written as the visible
    // characters \r\n, so one box stays one line for getline.
    EXPECT_EQ(line, "Pianocorder Error\tUnable to establish timing services!\\r\\nThe Superscan Display "
                    "Console cannot function.");
    std::filesystem::remove(boxes);
}

TEST(ConsoleLifecycleTest, TicksOnItsOwnTimerThreadInRealTime) {
    // Without options the console brings its own timer thread and runs on real time, so the test
    // has to poll.
    SuperscanConsole console;
    console.feedByte('H');
    console.feedByte('I');
    ASSERT_TRUE(console.start()); // start resets: feed after it
    console.feedByte('H');
    console.feedByte('I');
    // Waits at most 500 x 10 ms = 5 s, so a console that never ticks fails the test and does not
    // hang it.
    for (int i = 0; i < 500 && console.isBusy(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(console.isBusy());
    EXPECT_TRUE(console.redrawEvent().tryWait());
    // Ticking ends before the panel is read, so the picture cannot change in between.
    console.stop();
    LedPanel panel = console.panel();
    EXPECT_GT(panel.litCount(), 0);
}
