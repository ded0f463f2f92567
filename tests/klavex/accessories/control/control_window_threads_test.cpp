// The control window reached from other threads while windows come and go: the remote steps the
// tempo and the converter posts tempo ranges through the process-wide links the whole time.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "klavex/accessories/control/control_window.h"
#include "klavex/settings/settings.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

TEST_F(ToolkitTest, RemoteAndConverterReachOnlyFinishedControlWindows) {
    liveTempoPercent = 100;
    std::atomic<bool> done{false};
    std::atomic<int> stepsTaken{0};
    std::thread remote([&] {
        for (int direction = 1; !done.load(); direction = -direction) {
            if (ControlWindow::instance.with(
                    [direction](ControlWindow &window) { window.changeTempo(direction); }))
                stepsTaken++;
            currentControlWindow.with([](ControlWindowLink &window) {
                window.postMessage(CONTROL_WINDOW_TEMPO_RANGE_MESSAGE, (intptr_t{50} << 16) | 150, 0);
            });
            // Often enough to meet windows being made, not so often that the posts flood the loop.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    std::unique_ptr<ControlWindow> window;
    for (int made = 0; made < 200; made++) {
        window.reset();
        window = std::make_unique<ControlWindow>(ControlWindowActions{});
        window->resize({0, 0, 350, 200});
        window->init(&container);
        platform::processPendingEvents();
    }
    // The last window stays until the remote has reached one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stepsTaken.load() == 0 && std::chrono::steady_clock::now() < deadline)
        platform::processEventsFor(10);
    done = true;
    remote.join();
    platform::processPendingEvents();
    EXPECT_GT(stepsTaken.load(), 0);
    // Every refresh and range posted to the window has run on the window thread.
    EXPECT_EQ(window->getTempoMin(), 50);
    EXPECT_EQ(std::string(window->tempoCaptionBar().getName()),
              ControlWindow::tempoCaption(liveTempoPercent).getValueSafe());
    EXPECT_EQ(window->tempoSliderWnd().getPosition(),
              ControlWindow::tempoToPosition(liveTempoPercent, 50, 100, 150));
    window.reset();
    EXPECT_FALSE(ControlWindow::instance.isSet());
    EXPECT_FALSE(currentControlWindow.isSet());
}

} // namespace
