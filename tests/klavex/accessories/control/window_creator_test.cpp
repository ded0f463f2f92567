/*
 * Drives the window creators through dispatched calls, as a host would. One creator makes the
 * control window and answers to its GUID; the three others make icons and answer to the type
 * "buck" at index 0. Each creator counts the windows it has issued: creating adds one,
 * destroyWindow takes one off, and an unbalanced count raises an assertion. The fixture collects
 * those assertions so that the tests can read them.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "klavex/accessories/control/control_window.h"
#include "klavex/accessories/control/gizmel_icon.h"
#include "klavex/accessories/control/window_creator.h"
#include "runtime/dispatchcall.h"
#include "tests/runtime/assertion_log.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

// This call takes the GUID as four separate 32-bit arguments, so its 16 bytes are copied into
// words first.
int32_t testGuid(WindowCreator &creator, const GUID &guid) {
    int32_t words[4];
    std::memcpy(words, &guid, sizeof words);
    return dispatchCall<int32_t>(&creator, WindowCreatorCode::testGuid, -1, words[0], words[1], words[2],
                                 words[3]);
}

// The cast gives the null argument the type Dispatchable pointer; a bare nullptr would be passed
// on with a type of its own.
Dispatchable *createByType(WindowCreator &creator, const char *type, int32_t index) {
    return dispatchCall<Dispatchable *>(&creator, WindowCreatorCode::createByType, nullptr, type,
                                        static_cast<Dispatchable *>(nullptr), index);
}

int32_t windowCount(WindowCreator &creator) {
    return dispatchCall<int32_t>(&creator, WindowCreatorCode::windowCount, -1);
}

struct WindowCreators : ToolkitTest {
    // Belongs to the fixture and so outlives the creators inside the tests, whose destructors may
    // still assert.
    AssertionLog assertions;
};

TEST_F(WindowCreators, ContentCreatorMakesTheControlWindowForItsGuidOnly) {
    ControlWindowCreator creator;
    EXPECT_EQ(testGuid(creator, CONTROL_WINDOW.guid), 1);
    EXPECT_EQ(testGuid(creator, PIANO_ROLL_WINDOW.guid), 0);
    EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::testType, -1, GIZMEL_WINDOW_TYPE), 0);
    EXPECT_EQ(createByType(creator, GIZMEL_WINDOW_TYPE, 0), nullptr);
    // A GUID of another window gives null and must not raise the count, which is 1 after the one
    // successful creation below.
    EXPECT_EQ(dispatchCall<Dispatchable *>(&creator, WindowCreatorCode::createByGuid, nullptr,
                                           SUPERSCAN_WINDOW.guid, static_cast<Dispatchable *>(nullptr)),
              nullptr);
    Dispatchable *window =
        dispatchCall<Dispatchable *>(&creator, WindowCreatorCode::createByGuid, nullptr, CONTROL_WINDOW.guid,
                                     static_cast<Dispatchable *>(nullptr));
    ASSERT_NE(window, nullptr);
    // The remote and the converter reach the window once the host has attached it.
    EXPECT_FALSE(ControlWindow::instance.isSet());
    // Creating the window does not publish it. The process-wide pointer is set by init, so other
    // threads cannot reach a window that is not attached yet.
    ASSERT_EQ(dynamic_cast<ControlWindow *>(window)->init(&container), 1);
    EXPECT_TRUE(ControlWindow::instance.names(dynamic_cast<ControlWindow *>(window)));
    EXPECT_EQ(windowCount(creator), 1);
    // The cleared pointer below shows that the window itself is gone, and not just taken off the
    // count.
    EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::destroyWindow, 0, window), 1);
    EXPECT_EQ(windowCount(creator), 0);
    EXPECT_FALSE(ControlWindow::instance.isSet());
    EXPECT_TRUE(assertions.assertions().empty());
}

TEST_F(WindowCreators, ContentCreatorAssertsOnUnbalancedDestruction) {
    {
        // The inner block ends the creator's life before the last checks, because its destructor
        // raises the second assertion.
        ControlWindowCreator creator;
        // Nothing has been issued yet, so this breaks the condition issued >= 1. The count must
        // then stay at 0 and not drop to -1.
        dispatchCall<int32_t>(&creator, WindowCreatorCode::destroyWindow, 0,
                              static_cast<Dispatchable *>(nullptr));
        ASSERT_EQ(assertions.assertions().size(), 1u);
        EXPECT_NE(assertions.assertions()[0].find("Expression: issued >= 1\nFile: wndcreator"),
                  std::string::npos);
        EXPECT_EQ(windowCount(creator), 0);
        // Without this the first assertion would still be in the log and the count of one after
        // the block would fail.
        assertions.clear();
        Dispatchable *made =
            dispatchCall<Dispatchable *>(&creator, WindowCreatorCode::createByGuid, nullptr,
                                         CONTROL_WINDOW.guid, static_cast<Dispatchable *>(nullptr));
        ASSERT_NE(made, nullptr);
        // The creator still counts one issued window, which its destructor reports.
        delete dynamic_cast<ControlWindow *>(made); // gone without the creator hearing of it
    }
    ASSERT_EQ(assertions.assertions().size(), 1u);
    EXPECT_NE(assertions.assertions()[0].find(
                  "\"not all created windows were destroyed\"\nExpression: issued == 0"),
              std::string::npos);
}

// The parameter is an index into the two arrays of the test, whose order has to match: 0 control,
// 1 piano roll, 2 superscan.
class IconCreators : public WindowCreators, public testing::WithParamInterface<int> {};

TEST_P(IconCreators, BuckAtIndexZeroGivesTheWindowsIcon) {
    ControlIconCreator control;
    PianoRollIconCreator roll;
    SuperscanIconCreator console;
    WindowCreator *creators[] = {&control, &roll, &console};
    const ComponentWindow windows[] = {CONTROL_WINDOW, PIANO_ROLL_WINDOW, SUPERSCAN_WINDOW};
    WindowCreator &creator = *creators[GetParam()];
    const ComponentWindow &window = windows[GetParam()];
    // Icon creators refuse even the GUID of their own window, the opposite of the content creator:
    // that GUID stands for the window, not its icon.
    EXPECT_EQ(testGuid(creator, window.guid), 0);
    EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::testType, -1, "buck"), 1);
    // The type is compared with regard to case, and a null type must be answered with 0.
    EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::testType, -1, "Buck"), 0);
    EXPECT_EQ(
        dispatchCall<int32_t>(&creator, WindowCreatorCode::testType, -1, static_cast<const char *>(nullptr)),
        0);
    // Each creator has a single icon, so index 1 already gives null. Refused requests leave the
    // count at 0.
    EXPECT_EQ(createByType(creator, "buck", 1), nullptr);
    EXPECT_EQ(createByType(creator, "toolbar", 0), nullptr);
    EXPECT_EQ(windowCount(creator), 0);
    auto *icon = dynamic_cast<GizmelIcon *>(createByType(creator, "buck", 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTargetGuid(), window.guid);
    EXPECT_STREQ(icon->getName(), window.name);
    EXPECT_EQ(icon->currentImage(), GizmelIcon::picture(window.iconImage));
    EXPECT_EQ(windowCount(creator), 1);
    // The icon goes back as the Dispatchable pointer it was handed out as, not as a GizmelIcon
    // pointer.
    EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::destroyWindow, 0,
                                    static_cast<Dispatchable *>(icon)),
              1);
    EXPECT_EQ(windowCount(creator), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, IconCreators, testing::Values(0, 1, 2));

} // namespace
