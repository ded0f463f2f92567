/*
 * Checks the icon pictures pixel by pixel and the icon's behaviour in a test host. A click asks
 * the host to toggle the window with the icon's GUID and flips the icon's active state, while
 * windowShown sets that state from outside for the icon whose GUID matches. Hovering swaps the
 * normal picture for the glowing one. The host records its calls, so the tests can count the
 * toggles and read their GUIDs.
 */
#include <gtest/gtest.h>

#include "klavex/accessories/control/component_windows.h"
#include "klavex/accessories/control/gizmel_icon.h"
#include "platform/window/input_simulation.h"
#include "runtime/host_codes.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

// Counts pixels with an alpha above 16, which leaves out the faintest edges.
int visiblePixels(const platform::Surface &picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); y++)
        for (int x = 0; x < picture.width(); x++)
            count += picture.pixel(x, y).alpha > 16 ? 1 : 0;
    return count;
}

// A pixel counts as white only when it is nearly opaque and all three colours are above 200, so a
// translucent glow does not count as part of the mark.
int whitePixels(const platform::Surface &picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); y++)
        for (int x = 0; x < picture.width(); x++) {
            platform::Colour pixel = picture.pixel(x, y);
            count += pixel.alpha > 200 && pixel.red > 200 && pixel.green > 200 && pixel.blue > 200 ? 1 : 0;
        }
    return count;
}

class IconPictures : public testing::TestWithParam<ComponentWindow> {};

TEST_P(IconPictures, BlackDiamondOnTransparencyAndTheSameWithAGlow) {
    const platform::Surface *normal = GizmelIcon::picture(GetParam().iconImage);
    const platform::Surface *glowing = GizmelIcon::picture(GetParam().hoverImage);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(glowing, nullptr);
    for (const platform::Surface *picture : {normal, glowing}) {
        EXPECT_EQ(picture->width(), 44);
        EXPECT_EQ(picture->height(), 34);
        EXPECT_EQ(picture->bitsPerPixel(), 32);
        EXPECT_EQ(picture->pixel(0, 0).alpha, 0); // outside the diamond
        EXPECT_EQ(picture->pixel(43, 33).alpha, 0);
        platform::Colour corner = picture->pixel(22, 4); // inside the diamond's top corner
        EXPECT_EQ(corner.alpha, 255);
        // A sum below 60 means less than 20 per colour on average, which is as good as black.
        EXPECT_LT(corner.red + corner.green + corner.blue, 60);
        EXPECT_GT(whitePixels(*picture), 15); // the white mark on the diamond
    }
    // The glow only adds around the diamond.
    EXPECT_GT(visiblePixels(*glowing), visiblePixels(*normal) + 100);
    // (22, 17) is the centre of the 44 x 34 picture, which the glow must leave untouched.
    EXPECT_EQ(glowing->pixel(22, 17), normal->pixel(22, 17));
}

INSTANTIATE_TEST_SUITE_P(Windows, IconPictures,
                         testing::Values(CONTROL_WINDOW, PIANO_ROLL_WINDOW, SUPERSCAN_WINDOW));

TEST(IconPictures, UnknownResourceHasNoPicture) {
    // An unknown number gives null and not a substitute picture, so callers have to check the
    // result.
    EXPECT_EQ(GizmelIcon::picture(155), nullptr);
}

struct GizmelIconTest : ToolkitTest {
    GizmelIcon icon{CONTROL_WINDOW.guid, CONTROL_WINDOW.name, CONTROL_WINDOW.iconImage,
                    CONTROL_WINDOW.hoverImage};
    void SetUp() override {
        // The base fixture is set up first, because the icon is then attached to its container.
        ToolkitTest::SetUp();
        icon.resize({0, 0, GizmelIcon::WIDTH, GizmelIcon::HEIGHT});
        icon.init(&container);
    }
    // Moves, presses and releases at the middle of the icon. The point is relative to the icon's
    // own window, so it works wherever the icon was placed.
    void click(GizmelIcon &target) {
        platform::Window &os = *target.getOsWindow();
        platform::simulatePointerMove(os, {22, 17});
        platform::simulatePointerPress(os, {22, 17});
        platform::simulatePointerRelease(os, {22, 17});
    }
};

TEST_F(GizmelIconTest, ClickTogglesTheWindowAndShowsItActive) {
    EXPECT_STREQ(icon.getName(), "Pianocorder Control");
    EXPECT_STREQ(icon.getGroupName(), "Gizmel icons");
    EXPECT_EQ(icon.getPreference(SizePreference::suggestedWidth), 44);
    click(icon);
    auto toggles = host.callsWithCode(HostApiCode::toggleWindowByGuid);
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0].guid, CONTROL_WINDOW.guid);
    // The icon turns active through the click alone; the test does not call windowShown.
    EXPECT_TRUE(icon.isActive());
    click(icon);
    EXPECT_FALSE(icon.isActive());
    // Hiding uses the same toggle call as showing, so two clicks make two calls.
    EXPECT_EQ(host.callsWithCode(HostApiCode::toggleWindowByGuid).size(), 2u);
}

TEST_F(GizmelIconTest, IconWithoutATargetDoesNothing) {
    GizmelIcon empty(INVALID_GUID, "none", 156, 157);
    // Placed to the right of the fixture's icon, which covers x from 0 to 44, so the two do not
    // overlap.
    empty.resize({50, 0, 94, 34});
    empty.init(&container);
    click(empty);
    EXPECT_TRUE(host.callsWithCode(HostApiCode::toggleWindowByGuid).empty());
    EXPECT_FALSE(empty.isActive());
}

TEST_F(GizmelIconTest, ShownAndHiddenWindowsSetTheMatchingIconsState) {
    // This icon is not initialised and has no system window, yet windowShown has to find it: being
    // constructed is enough.
    GizmelIcon roll(PIANO_ROLL_WINDOW.guid, PIANO_ROLL_WINDOW.name, 158, 159);
    GizmelIcon::windowShown(CONTROL_WINDOW.guid, true);
    EXPECT_TRUE(icon.isActive());
    EXPECT_FALSE(roll.isActive());
    GizmelIcon::windowShown(PIANO_ROLL_WINDOW.guid, true);
    GizmelIcon::windowShown(CONTROL_WINDOW.guid, false);
    // Each call changes only the icon with the given GUID, so hiding one window leaves the other
    // icon active.
    EXPECT_FALSE(icon.isActive());
    EXPECT_TRUE(roll.isActive());
}

TEST_F(GizmelIconTest, PointerOverShowsTheGlowingPicture) {
    const platform::Surface *glowing = GizmelIcon::picture(CONTROL_WINDOW.hoverImage);
    ASSERT_NE(glowing, nullptr);
    // (22, 1) lies just above the diamond's top corner: only the glow reaches it.
    platform::Colour before = icon.getOsWindow()->grab().pixel(22, 1);
    platform::simulatePointerMove(*icon.getOsWindow(), {20, 20});
    EXPECT_TRUE(icon.isHovering());
    EXPECT_EQ(icon.currentImage(), glowing);
    EXPECT_NE(icon.getOsWindow()->grab().pixel(22, 1), before);
    // The point lies in the container but outside the icon, which ends the hover.
    platform::simulatePointerMove(container, {300, 200});
    EXPECT_FALSE(icon.isHovering());
}

} // namespace
