/*
 * Drives a slider window with simulated pointer and key input and checks its position, its thumb
 * rectangle and the notifications it sends. The fixture puts a horizontal slider into the test
 * container with a recorder as its listener; tests that need another shape build their own slider,
 * often with the same recorder. Positions run from 0 to 65535 whatever the size in pixels, so
 * several checks allow the thumb one pixel of rounding. Input goes to the slider's own platform
 * window in that window's coordinates, and a drag lasts from the press until a release or a
 * cancel.
 */
#include <gtest/gtest.h>

#include "platform/window/input_simulation.h"
#include "tests/platform/window/window_recorder.h"
#include "tests/toolkit/toolkit_test_host.h"
#include "toolkit/skin.h"
#include "toolkit/slider.h"

namespace {

using platform::PointerButton;

// A 300 x 15 horizontal slider with the default skin: 4-pixel caps, so a 292-pixel track, and a
// thumb 16 pixels long.
struct Slider : ToolkitTest {
    // Declared before the slider, so it is destroyed after it and the target outlives its sender.
    NotificationRecorder owner;
    SliderWnd slider;
    void SetUp() override {
        ToolkitTest::SetUp();
        // Attached before init, so anything init sent would show up in the tests that expect an
        // empty owner.heard.
        slider.setNotifyTarget(&owner);
        slider.resize({10, 10, 310, 25});
        slider.init(&container);
    }
    platform::Window &os() { return *slider.getOsWindow(); }
    std::vector<int32_t> moved() const { return owner.positionsWithCode(SliderNotify::moved); }
    std::vector<int32_t> released() const { return owner.positionsWithCode(SliderNotify::released); }
    // The fixed y of 7 is the middle row of the 15-pixel height; x counts from the slider's left
    // edge, not the container's.
    void press(int x, PointerButton button = PointerButton::left) {
        platform::simulatePointerPress(os(), {x, 7}, button);
    }
    void moveTo(int x) { platform::simulatePointerMove(os(), {x, 7}); }
};

TEST_F(Slider, DefaultSkinGivesCapsAndThumb) {
    EXPECT_STREQ(slider.getImage(SliderWnd::Image::nearCap), "studio.seekbar.left");
    EXPECT_STREQ(slider.getImage(SliderWnd::Image::thumbPressed), "studio.seekbar.button.pressed");
    EXPECT_STREQ(slider.getImage(SliderWnd::Image::thumbHover), "");
    EXPECT_EQ(slider.getThumbRect(), (platform::Rect{4, 0, 20, 15}));
    slider.setPosition(65535, 0);
    // The thumb can travel 292 - 16 = 276 pixels, so at the maximum it ends at 4 + 276 + 16 = 296,
    // where the far cap begins.
    EXPECT_EQ(slider.getThumbRect().right, 296);
}

TEST_F(Slider, SetPositionClampsAndNotifiesOnlyWhenAsked) {
    slider.setPosition(70000, 0);
    EXPECT_EQ(slider.getPosition(), 65535);
    EXPECT_TRUE(owner.heard.empty());
    // The second argument decides about the notification: 0 stays silent, 1 reports the value
    // after clamping, here 0 instead of -5.
    slider.setPosition(-5, 1);
    EXPECT_EQ(slider.getPosition(), 0);
    EXPECT_EQ(moved(), std::vector<int32_t>{0});
}

TEST_F(Slider, UninitialisedSliderSendsNothing) {
    SliderWnd loose;
    loose.setNotifyTarget(&owner);
    // The position is stored without init, but the notification is withheld even though the 1 asks
    // for it.
    loose.setPosition(100, 1);
    EXPECT_EQ(loose.getPosition(), 100);
    EXPECT_TRUE(owner.heard.empty());
}

TEST_F(Slider, VerticalSliderWithItsThumbAtTheTopReports65535) {
    SliderWnd vertical;
    vertical.setVertical(true);
    vertical.resize({0, 0, 15, 200});
    vertical.init(&container);
    vertical.setPosition(65535, 0);
    // A vertical scale runs upwards, with the maximum at the top. The thumb touches both 0 and
    // 200, so no caps shorten its travel here.
    EXPECT_EQ(vertical.getThumbRect().top, 0);
    EXPECT_EQ(vertical.getPosition(), 65535);
    vertical.setPosition(0, 0);
    EXPECT_EQ(vertical.getThumbRect().bottom, 200);
}

TEST_F(Slider, VerticalDragReportsTheTopAsTheMaximum) {
    SliderWnd vertical;
    vertical.setVertical(true);
    vertical.setNotifyTarget(&owner);
    vertical.resize({0, 30, 15, 230});
    vertical.init(&container);
    platform::Window &os = *vertical.getOsWindow();
    platform::simulatePointerPress(os, {7, 100});
    // Both -40 and 500 lie outside the 200-pixel window; the drag still receives them and clamps
    // to the nearer end.
    platform::simulatePointerMove(os, {7, -40});
    EXPECT_EQ(vertical.getPosition(), 65535);
    EXPECT_EQ(vertical.getThumbRect().top, 0);
    platform::simulatePointerMove(os, {7, 500});
    EXPECT_EQ(vertical.getPosition(), 0);
    platform::simulatePointerRelease(os, {7, 500});
    EXPECT_EQ(moved().back(), 0);
    EXPECT_EQ(released(), std::vector<int32_t>{0});
}

TEST_F(Slider, ThumbAcrossTheTrackCentredOrOffset) {
    SliderWnd tall; // 300 x 31: the 15-pixel thumb centred leaves 8 pixels above
    tall.resize({0, 40, 300, 71});
    tall.init(&container);
    EXPECT_EQ(tall.getThumbRect().top, 8);
    EXPECT_EQ(tall.getThumbRect().bottom, 31 - 8);
    tall.setCenterThumb(false);
    // With centring off, this offset alone sets the top edge, counted from the top of the window.
    tall.setThumbCrossOffset(3);
    EXPECT_EQ(tall.getThumbRect().top, 3);
    EXPECT_EQ(tall.getThumbRect().bottom, 3 + 15);
    tall.setThumbOverCaps(true); // the thumb travels the whole length
    EXPECT_EQ(tall.getThumbRect().left, 0);
}

TEST_F(Slider, PressBesideTheThumbBringsItUnderThePointer) {
    // The press alone moves the thumb and sends one notification. A left edge at 54 is 50 pixels
    // into the travel of 276, so the position becomes roughly 50 * 65535 / 276 = 11872.
    press(20 + 40); // 40 pixels right of the thumb's right edge
    ASSERT_EQ(moved().size(), 1u);
    // The pointer ends up 16 / 2 - 2 = 6 pixels into the thumb.
    EXPECT_NEAR(slider.getThumbRect().left, 60 - 6, 1);
    EXPECT_EQ(moved()[0], slider.getPosition());
    EXPECT_TRUE(slider.isDragging());
    EXPECT_TRUE(os().hasPointerCapture());
    // While pressed the thumb shows its pressed image.
    const platform::Surface *pressed = skin::image("studio.seekbar.button.pressed");
    ASSERT_NE(pressed, nullptr);
    platform::Rect thumb = slider.getThumbRect();
    EXPECT_EQ(os().grab().pixel(thumb.left + 4, 7), pressed->pixel(4, 7));
    moveTo(150);
    EXPECT_EQ(moved().size(), 2u);
    EXPECT_NEAR(slider.getThumbRect().left, 150 - 6, 1);
    platform::simulatePointerRelease(os(), {150, 7});
    EXPECT_EQ(released(), std::vector<int32_t>{slider.getPosition()});
    EXPECT_FALSE(slider.isDragging());
    EXPECT_FALSE(os().hasPointerCapture());
}

TEST_F(Slider, GrabInsideTheThumbKeepsTheOffset) {
    press(4 + 10); // 10 pixels into the thumb at position 0
    EXPECT_EQ(slider.getThumbRect().left, 4);
    // The grab point stays 10 pixels into the thumb, so the left edge lands at 160 - 10 = 150.
    moveTo(4 + 10 + 146);
    EXPECT_NEAR(slider.getThumbRect().left, 4 + 146, 1);
}

// A press on the thumb that does not move leaves the stored position alone, wherever on the
// thumb it lands, also where a pixel of the track stands for many positions; so does a pointer
// that comes back to where it pressed.
TEST_F(Slider, APressThatDoesNotMoveKeepsThePosition) {
    for (bool vertical : {false, true}) {
        SliderWnd one;
        one.setVertical(vertical);
        one.setNotifyTarget(&owner);
        one.resize(vertical ? platform::Rect{0, 30, 15, 230} : platform::Rect{10, 10, 310, 25});
        one.init(&container);
        platform::Window &os = *one.getOsWindow();
        // One pixel of horizontal travel stands for 65535 / 276, about 237 positions, so 0, 1 and
        // 100 show the thumb in the same place. Working the position out again from the pointer
        // would lose the difference between them.
        for (int32_t position : {0, 1, 100, 1024, 32767, 32768, 40000, 64511, 65534, 65535}) {
            one.setPosition(position, 0);
            const platform::Rect thumb = one.getThumbRect();
            const int length = vertical ? thumb.height() : thumb.width();
            // First, middle and last pixel of the thumb; its far edge is exclusive, hence length -
            // 1.
            for (int into : {0, length / 2, length - 1}) {
                one.setPosition(position, 0);
                platform::Point at =
                    vertical ? platform::Point{7, thumb.top + into} : platform::Point{thumb.left + into, 7};
                // Cleared for each press, so that the released list below holds this round's
                // single entry.
                owner.heard.clear();
                platform::simulatePointerPress(os, at);
                EXPECT_EQ(one.getPosition(), position) << position << " " << into;
                // Both coordinates change, so one line serves both orientations.
                platform::simulatePointerMove(os, {at.x + 20, at.y + 20});
                platform::simulatePointerMove(os, at);
                EXPECT_EQ(one.getPosition(), position) << position << " " << into;
                platform::simulatePointerRelease(os, at);
                EXPECT_EQ(owner.positionsWithCode(SliderNotify::released), std::vector<int32_t>{position});
            }
        }
    }
}

TEST_F(Slider, DragClampsToTheEnds) {
    press(12);
    moveTo(-100);
    EXPECT_EQ(slider.getPosition(), 0);
    moveTo(1000);
    EXPECT_EQ(slider.getPosition(), 65535);
}

struct SnapCase {
    int x; // pointer position while dragging
    bool snaps;
};

class Snap : public Slider, public testing::WithParamInterface<SnapCase> {};

TEST_P(Snap, PositionsNearTheSnapPositionSnap) {
    // margin = trunc(292 * 0.075) * 65535 / 292 = 4713
    slider.setSnapPosition(32768);
    // The press lands on the thumb and does not make it jump. A pixel of travel is about 237
    // positions, so the margin of 4713 reaches a little under 20 pixels to each side: 165 is 17
    // pixels from 148 and snaps, 170 is 22 away and does not.
    press(12);
    moveTo(GetParam().x);
    if (GetParam().snaps)
        EXPECT_EQ(slider.getPosition(), 32768);
    else
        EXPECT_NE(slider.getPosition(), 32768);
    // The notification carries the snapped value, not the raw one. Each case moves away from
    // position 0, so there is an entry for back() to read.
    EXPECT_EQ(moved().back(), slider.getPosition());
}

// The thumb's middle is under the pointer; position 32768 puts it at x = 4 + 138 + 6.
INSTANTIATE_TEST_SUITE_P(Cases, Snap,
                         testing::Values(SnapCase{148, true}, SnapCase{165, true}, SnapCase{131, true},
                                         SnapCase{170, false}, SnapCase{125, false}));

struct CancelCase {
    const char *what;
    bool byEscape;
};

class Cancel : public Slider, public testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, PutsBackThePositionFromBeforeThePress) {
    slider.setPosition(10000, 0);
    int32_t before = slider.getPosition();
    // The press beside the thumb already changes the position, so a cancel has to return to the
    // value from before the press, not from before the first move.
    press(200);
    moveTo(250);
    ASSERT_NE(slider.getPosition(), before);
    if (GetParam().byEscape)
        platform::simulateKey(os(), platform::Key::escape, "\x1b");
    else
        press(250, PointerButton::right);
    EXPECT_EQ(slider.getPosition(), before);
    // Putting the position back is itself reported as a move, which keeps a listener in step with
    // the slider.
    EXPECT_EQ(moved().back(), before);
    EXPECT_FALSE(slider.isDragging());
    EXPECT_FALSE(os().hasPointerCapture());
    // Once cancelled, a second cancel does nothing.
    size_t notifications = owner.heard.size();
    platform::simulateKey(os(), platform::Key::escape, "\x1b");
    EXPECT_EQ(owner.heard.size(), notifications);
}

INSTANTIATE_TEST_SUITE_P(Ways, Cancel,
                         testing::Values(CancelCase{"Escape", true}, CancelCase{"right button", false}));

TEST_F(Slider, EscapeWithoutADragDoesNothing) {
    slider.setPosition(500, 0);
    platform::simulateKey(os(), platform::Key::escape, "\x1b");
    EXPECT_EQ(slider.getPosition(), 500);
    EXPECT_TRUE(owner.heard.empty());
}

TEST_F(Slider, DisabledSliderIgnoresPresses) {
    slider.setEnabled(false);
    press(150);
    moveTo(200);
    EXPECT_EQ(slider.getPosition(), 0);
    EXPECT_FALSE(slider.isDragging());
    EXPECT_TRUE(moved().empty());
}

TEST_F(Slider, TrackNoLongerThanTheThumbKeepsThePosition) {
    SliderWnd narrow;
    narrow.setNotifyTarget(&owner);
    narrow.resize({0, 40, 24, 55}); // a 16-pixel track after the caps
    narrow.init(&container);
    narrow.setPosition(1234, 0);
    // The travel is 24 - 2 * 4 - 16 = 0 pixels, so no pointer coordinate can be turned into a
    // position. The press is on the cap beside the thumb, which would normally make the thumb
    // jump.
    platform::simulatePointerPress(*narrow.getOsWindow(), {2, 7});
    platform::simulatePointerMove(*narrow.getOsWindow(), {20, 7});
    EXPECT_EQ(narrow.getPosition(), 1234);
    platform::simulatePointerRelease(*narrow.getOsWindow(), {20, 7});
    EXPECT_EQ(narrow.getPosition(), 1234);
}

TEST_F(Slider, HoverHoldsTheCaptureUntilThePointerLeaves) {
    // The thumb covers 4 to 20 at position 0, so x = 100 shows that hovering counts for the whole
    // slider.
    moveTo(100);
    EXPECT_TRUE(slider.isHovering());
    EXPECT_TRUE(os().hasPointerCapture());
    platform::simulatePointerMove(container, {200, 200}); // reaches the slider through the capture
    EXPECT_FALSE(slider.isHovering());
    EXPECT_FALSE(os().hasPointerCapture());
    EXPECT_TRUE(owner.heard.empty());
}

} // namespace
