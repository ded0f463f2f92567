// The roll view fed and cleared by the converter's thread while its draw thread and the window
// thread draw it.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "klavex/display/rollview/roll_view.h"
#include "tests/klavex/display/renderer/display_snapshot.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

TEST_F(ToolkitTest, ClearingTheRollWhileItIsDrawnLeavesAnEmptyRoll) {
    auto view = std::make_unique<RollView>();
    view->resize({0, 0, 400, 280});
    ASSERT_EQ(view->init(&container), 1);
    std::atomic<bool> stop{false};
    std::thread converter([&] {
        PianocorderFrame chord = PianocorderFrame::blank();
        chord.bytes[3] = 0xFF;
        chord.bytes[10] = 0xFF;
        for (int fed = 1; !stop.load(); fed++) {
            currentRollView.with([&](RollViewLink &roll) {
                roll.feedFrame(chord, false);
                if (fed % 50 == 0)
                    roll.clearRoll();
            });
        }
    });
    for (int drawn = 0; drawn < 300; drawn++)
        view->renderer()->renderFrame();
    stop = true;
    converter.join();
    view->clearRoll();
    platform::Surface picture = drawnSnapshot(*view->renderer(), *view->getOsWindow());
    int bars = 0;
    for (int y = 0; y < picture.height(); y++)
        for (int x = 0; x < picture.width(); x++)
            bars += picture.pixel(x, y) == ROLL_NOTE_BAR ? 1 : 0;
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(picture.pixel(2, 10), ROLL_BACKGROUND);
}

} // namespace
