/*
 * Checks the base window of the toolkit: size preferences, the render ratio, where notifications
 * go, the window messages it answers and the life of its tooltip. The first tests use bare objects
 * and recorders that note what they hear. The tooltip tests need the fixture's host and container;
 * they move a simulated pointer and fire timers by hand, so no real time passes. They then compare
 * the window's timers with the calls the host received.
 */
#include <gtest/gtest.h>

#include "platform/window/input_simulation.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "tests/toolkit/toolkit_test_host.h"
#include "toolkit/basewnd.h"

namespace {

TEST(BaseWnd, SizePreferencesByCodeOthersIgnored) {
    BaseWnd window;
    // A maximum that was never set reads as -1.
    EXPECT_EQ(window.getPreference(SizePreference::maximumWidth), -1);
    EXPECT_EQ(window.getPreference(SizePreference::maximumHeight), -1);
    for (int code = 2; code <= 7; code++)
        window.setPreference(code, code * 100);
    window.setPreference(1, 5);
    window.setPreference(8, 5);
    // Reads back only after all the writes, so two codes sharing one slot would show: code 2 must
    // still give 200 after code 7 stored 700.
    for (int code = 2; code <= 7; code++)
        EXPECT_EQ(window.getPreference(code), code * 100) << code;
    // Codes 1 and 8 lie just outside the range; the 5 given to each is dropped and they read as 0.
    EXPECT_EQ(window.getPreference(1), 0);
    EXPECT_EQ(window.getPreference(8), 0);
}

// Each step adds a nearer source for the child's ratio: none gives 1.0, the parent's gives 1.5,
// and its own 2.0 then wins over the parent's.
TEST(BaseWnd, RenderRatioIsOwnElseParentsElseOne) {
    BaseWnd parent, child;
    child.setParent(&parent);
    EXPECT_EQ(child.getRenderRatio(), 1.0);
    parent.setRenderRatio(1.5);
    EXPECT_EQ(child.getRenderRatio(), 1.5);
    child.setRenderRatio(2.0);
    EXPECT_EQ(child.getRenderRatio(), 2.0);
}

TEST(BaseWnd, NotificationsGoToTheTargetElseTheParent) {
    NotificationRecorder parent, target;
    // Different answers show which recorder replied.
    parent.answer = 11;
    target.answer = 22;
    BaseWnd child;
    EXPECT_EQ(child.notify(16000, 1, 2), 0); // neither target nor parent
    child.setParent(&parent);
    EXPECT_EQ(child.notify(16000, 3, 4), 11);
    child.setNotifyTarget(&target);
    EXPECT_EQ(child.notify(16010, 5, 6), 22);
    // Still one entry after the third notification: the target takes the parent's place and is not
    // told in addition to it.
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].child, &child);
    EXPECT_EQ(parent.heard[0].p1, 3);
    ASSERT_EQ(target.heard.size(), 1u);
    EXPECT_EQ(target.heard[0].code, 16010);
    EXPECT_EQ(target.heard[0].p2, 6);
}

TEST(BaseWnd, WindowMessagesOfItsDispatchable) {
    NotificationRecorder window;
    window.answer = 9;
    window.setNotifyId(2);
    BaseWnd child;
    EXPECT_EQ(dispatchCall<int32_t>(&window, WindowMessage::getNotifyId, -1), 2);
    // A child event sent as a message must arrive as a notification does, with the same child
    // pointer and first value, and the recorder's 9 must come back as the result.
    EXPECT_EQ(dispatchCall<int32_t>(&window, WindowMessage::childEvent, -1,
                                    static_cast<Dispatchable *>(&child), int32_t{16000}, int32_t{7},
                                    int32_t{0}),
              9);
    ASSERT_EQ(window.heard.size(), 1u);
    EXPECT_EQ(window.heard[0].child, &child);
    EXPECT_EQ(window.heard[0].p1, 7);
}

// One pairing of host setting and tip text, with whether the text should reach the host.
struct TooltipCase {
    const char *enabled; // the host's "Enable tooltips"
    const char *tip;
    bool shown;
};

// Runs each case on a fresh window inside the fixture's container. The base SetUp comes first
// because the steps after it use the container and the host, and os() may be called only once init
// has made the window.
class Tooltips : public ToolkitTest, public testing::WithParamInterface<TooltipCase> {
  protected:
    BaseWnd window;
    void SetUp() override {
        ToolkitTest::SetUp();
        window.resize({20, 20, 120, 60});
        window.init(&container);
        window.setTip(GetParam().tip);
        host.setTooltipsEnabled(GetParam().enabled);
    }
    platform::Window &os() { return *window.getOsWindow(); }
};

TEST_P(Tooltips, RestingShowsTheTipOnlyWhenEnabledAndLeavingRemovesIt) {
    const TooltipCase &tooltipCase = GetParam();
    platform::simulatePointerMove(os(), {10, 10});
    // Without a tip the pointer must not even start the hover wait, so the case ends here.
    if (tooltipCase.tip[0] == 0) {
        EXPECT_FALSE(os().hasTimer(TooltipTimer::hover));
        return;
    }
    EXPECT_EQ(os().timerInterval(TooltipTimer::hover), 350);
    platform::simulatePointerMove(os(), {12, 10}); // restarts the wait
    EXPECT_EQ(os().timerInterval(TooltipTimer::hover), 350);
    // Firing the hover timer ends the wait and starts two others: one limits how long the tip
    // stays, the other checks whether the pointer has left.
    platform::simulateTimer(os(), TooltipTimer::hover);
    EXPECT_FALSE(os().hasTimer(TooltipTimer::hover));
    EXPECT_EQ(os().timerInterval(TooltipTimer::lifetime), 3000);
    EXPECT_EQ(os().timerInterval(TooltipTimer::leaveCheck), 100);
    // The begin call is expected with tooltips off as well; the setting decides only whether a
    // text and a live tip follow.
    EXPECT_EQ(host.callsWithCode(HostApiCode::beginTooltip).size(), 1u);
    if (tooltipCase.shown) {
        EXPECT_EQ(host.tooltipTexts, std::vector<std::string>{tooltipCase.tip});
        EXPECT_EQ(host.liveTooltips, 1);
    } else {
        EXPECT_TRUE(host.tooltipTexts.empty());
        EXPECT_EQ(host.liveTooltips, 0);
    }
    // Still over the window: the check changes nothing.
    platform::simulateTimer(os(), TooltipTimer::leaveCheck);
    EXPECT_TRUE(host.callsWithCode(HostApiCode::endTooltip).empty());
    // The pointer leaves: the next check removes the tip.
    platform::simulatePointerMove(container, {300, 250});
    // The tip goes when the check timer next fires after the pointer has moved off. The end call
    // is expected once even where no text was shown.
    platform::simulateTimer(os(), TooltipTimer::leaveCheck);
    EXPECT_FALSE(os().hasTimer(TooltipTimer::leaveCheck));
    EXPECT_EQ(host.callsWithCode(HostApiCode::endTooltip).size(), 1u);
    EXPECT_EQ(host.liveTooltips, 0);
}

// The second and third cases show that "0" and an empty setting both count as off. The last has
// tooltips on but no tip and takes the early return.
INSTANTIATE_TEST_SUITE_P(Cases, Tooltips,
                         testing::Values(TooltipCase{"1", "Adjusts the Pianocorder playback tempo", true},
                                         TooltipCase{"0", "Adjusts the Pianocorder playback tempo", false},
                                         TooltipCase{"", "Transposes the music up or down", false},
                                         TooltipCase{"1", "", false}));

TEST_F(ToolkitTest, TooltipGoesAfterItsLifetime) {
    BaseWnd window;
    window.resize({0, 0, 50, 50});
    window.init(&container);
    window.setTip("tip");
    platform::Window &os = *window.getOsWindow();
    platform::simulatePointerMove(os, {5, 5});
    platform::simulateTimer(os, TooltipTimer::hover);
    ASSERT_EQ(host.liveTooltips, 1);
    // The pointer has not moved away, so only the lifetime timer can end the tip here.
    platform::simulateTimer(os, TooltipTimer::lifetime);
    EXPECT_EQ(host.liveTooltips, 0);
    EXPECT_FALSE(os.hasTimer(TooltipTimer::lifetime));
    // The leave check must stop together with the lifetime timer, and the host must hear of the
    // end just once.
    EXPECT_FALSE(os.hasTimer(TooltipTimer::leaveCheck));
    EXPECT_EQ(host.callsWithCode(HostApiCode::endTooltip).size(), 1u);
    // Resting on the same visit shows nothing more; the next visit shows the tip again.
    platform::simulatePointerMove(os, {6, 5});
    EXPECT_FALSE(os.hasTimer(TooltipTimer::hover));
    // Moving over the container ends the visit, so coming back starts a new 350 ms wait.
    platform::simulatePointerMove(container, {300, 250});
    platform::simulatePointerMove(os, {5, 5});
    EXPECT_EQ(os.timerInterval(TooltipTimer::hover), 350);
}

TEST_F(ToolkitTest, NoTooltipServiceMeansNoTooltip) {
    // Set before init, so that the host leaves the service lookup unanswered from the start. The
    // hover timer is still fired, and the window must cope without showing anything.
    host.unanswered.insert(HostApiCode::enumService);
    BaseWnd window;
    window.resize({0, 0, 50, 50});
    window.init(&container);
    window.setTip("tip");
    platform::simulatePointerMove(*window.getOsWindow(), {5, 5});
    platform::simulateTimer(*window.getOsWindow(), TooltipTimer::hover);
    EXPECT_TRUE(host.tooltipTexts.empty());
    EXPECT_EQ(host.liveTooltips, 0);
}

} // namespace
