/*
 * Checks that a frame drawn on another thread gets into the window through present and the event
 * loop, and that present still keeps the frame once the window is gone. Both tests join the
 * drawing thread before they handle pending events, so the result does not depend on timing.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/surface/primary_surface.h"
#include "platform/window/event_loop.h"
#include "tests/platform/window/window_recorder.h"

using namespace platform;

namespace {

constexpr Colour FRAME_BLUE = Colour::rgb(0x0000FF);
constexpr Colour FRAME_YELLOW = Colour::rgb(0xFFFF00);

TEST(PrimarySurface, FramePresentedByADrawingThreadShowsInTheWindow) {
    Window top({nullptr, "top", "", {0, 0, 120, 80}});
    WindowRecorder recorder;
    Window view({&top, "view", "", {10, 10, 110, 70}}, &recorder);
    PrimarySurface primary(view, 50, 30, 32);
    std::thread drawing([&] {
        primary.backBuffer().fill(FRAME_BLUE);
        primary.present();
        primary.backBuffer().fill(FRAME_YELLOW); // after present: not shown until presented again
    });
    drawing.join();
    processPendingEvents();
    EXPECT_FALSE(recorder.ofType(WindowEventType::paint).empty());
    Surface picture = top.grab();
    // Scaled from 50 x 30 to the child's 100 x 60.
    EXPECT_EQ(countPixels(picture, FRAME_BLUE), 100 * 60);
    EXPECT_EQ(countPixels(picture, FRAME_YELLOW), 0);
    // The presented frame is separate from the back buffer, so the later yellow fill has not
    // touched it.
    EXPECT_EQ(primary.presentedFrame().pixel(0, 0), FRAME_BLUE);
}

TEST(PrimarySurface, PresentAfterTheWindowWentKeepsTheFrameOnly) {
    auto window = std::make_unique<Window>(WindowOptions{nullptr, "short", "", {0, 0, 20, 20}});
    PrimarySurface primary(*window, 8, 8, 16);
    // The surface was made for this window and outlives it, so present must cope with having
    // nothing to show the frame in.
    window.reset();
    std::thread drawing([&] {
        primary.backBuffer().fill(FRAME_YELLOW);
        primary.present();
    });
    drawing.join();
    processPendingEvents();
    EXPECT_EQ(primary.presentedFrame().pixel(3, 3), FRAME_YELLOW);
}

} // namespace
