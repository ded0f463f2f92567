/*
 * Drives real platform windows with simulated input, timers, posted messages and size changes,
 * then checks which events reached the recorder attached to a window. Most tests share a fixture
 * of one parent and one child, so they can show both that the right window heard of something and
 * that the other did not. Timers, posted messages and repaints arrive through the event loop, so
 * those tests run the loop before they look at a recorder. Destruction is tested without the
 * fixture, on windows held by pointer, so that the test picks the moment a window dies.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/surface/surface.h"
#include "platform/window/event_loop.h"
#include "platform/window/input_simulation.h"
#include "platform/window/window.h"
#include "tests/platform/window/window_recorder.h"

using namespace platform;

namespace {

constexpr Colour RED = Colour::rgb(0xFF0000);
constexpr Colour BLUE = Colour::rgb(0x0000FF);

// A top-level window at 300, 200 on the screen, 200 x 100, with one child at 50, 20 (100 x 60).
struct WindowTree : testing::Test {
    // The recorders are declared before the windows because members are destroyed in reverse
    // order: a dying window still sends its destroy event to its recorder.
    WindowRecorder topRecorder;
    WindowRecorder childRecorder;
    // Rectangles are left, top, right, bottom, so 500 - 300 gives the width of 200 and 300 - 200
    // the height of 100.
    Window top{{nullptr, "STUDIO", "Studio test", {300, 200, 500, 300}}, &topRecorder};
    // A child's rectangle is relative to its parent's client area: its corner lies at 300 + 50,
    // 200 + 20 on the screen.
    Window child{{&top, "child", "", {50, 20, 150, 80}}, &childRecorder};
    void SetUp() override { processPendingEvents(); }
};

TEST_F(WindowTree, ChildPaintsItsAreaAndNothingElse) {
    topRecorder.paintColour = BLUE;
    childRecorder.paintColour = RED;
    Surface picture = top.grab();
    ASSERT_EQ(picture.width(), 200);
    ASSERT_EQ(picture.height(), 100);
    // The child covers 6000 of the 20000 pixels and the parent shows in the other 14000. The two
    // counts add up to the whole picture, so no pixel can have a third colour.
    EXPECT_EQ(countPixels(picture, RED), 100 * 60);
    EXPECT_EQ(countPixels(picture, BLUE), 200 * 100 - 100 * 60);
    // Right and bottom edges are exclusive: the child owns columns 50 to 149 and rows 20 to 79, so
    // columns 49 and 150 already belong to the parent.
    EXPECT_EQ(picture.pixel(50, 20), RED);
    EXPECT_EQ(picture.pixel(49, 20), BLUE);
    EXPECT_EQ(picture.pixel(149, 79), RED);
    EXPECT_EQ(picture.pixel(150, 79), BLUE);
}

TEST_F(WindowTree, CoordinatesHitTestsAndClassNames) {
    // The child's origin on the screen is 350, 220; the way back takes it off again, 360 - 350 and
    // 230 - 220.
    EXPECT_EQ(child.clientToScreen({0, 0}), (Point{350, 220}));
    EXPECT_EQ(child.screenToClient({360, 230}), (Point{10, 10}));
    EXPECT_EQ(child.rect(), (Rect{50, 20, 150, 80}));
    EXPECT_EQ(child.clientRect(), (Rect{0, 0, 100, 60}));
    // The deepest visible window under the point wins: 360, 230 is inside the child, while 310,
    // 210 lies left of it and hits the parent.
    EXPECT_EQ(Window::atScreenPoint({360, 230}), &child);
    EXPECT_EQ(Window::atScreenPoint({310, 210}), &top);
    EXPECT_EQ(Window::atScreenPoint({10, 10}), nullptr);
    // A hidden child takes no hits, so the same point now falls through to the parent.
    child.hide();
    EXPECT_EQ(Window::atScreenPoint({360, 230}), &top);
    // The lookup goes by class name, which differs here from the caption "Studio test".
    EXPECT_EQ(Window::findTopLevel("STUDIO"), &top);
    EXPECT_EQ(Window::findTopLevel("child"), nullptr); // not a top-level window
    EXPECT_EQ(top.caption(), "Studio test");
}

TEST_F(WindowTree, PointerEventsArriveInClientCoordinates) {
    simulatePointerMove(child, {5, 6});
    simulatePointerPress(child, {7, 8}, PointerButton::right);
    simulatePointerRelease(child, {9, 10}, PointerButton::right);
    auto moves = childRecorder.ofType(WindowEventType::pointerMove);
    auto presses = childRecorder.ofType(WindowEventType::pointerPress);
    auto releases = childRecorder.ofType(WindowEventType::pointerRelease);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(presses.size(), 1u);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(moves[0].point, (Point{5, 6}));
    EXPECT_EQ(presses[0].point, (Point{7, 8}));
    EXPECT_EQ(presses[0].button, PointerButton::right);
    EXPECT_EQ(releases[0].point, (Point{9, 10}));
    // The position is in screen coordinates and comes from the last simulated event: 350 + 9, 220
    // + 10.
    EXPECT_EQ(Window::pointerPosition(), (Point{359, 230}));
    EXPECT_TRUE(topRecorder.ofType(WindowEventType::pointerPress).empty());
    // Three pointer events fell inside the child, but entering is reported once, when the pointer
    // crosses its edge.
    EXPECT_EQ(childRecorder.ofType(WindowEventType::pointerEnter).size(), 1u);
    // Point 5, 5 of the parent is outside the child, so this one move makes the child report a
    // leave and the parent an enter.
    simulatePointerMove(top, {5, 5});
    EXPECT_EQ(childRecorder.ofType(WindowEventType::pointerLeave).size(), 1u);
    EXPECT_EQ(topRecorder.ofType(WindowEventType::pointerEnter).size(), 1u);
}

TEST_F(WindowTree, CaptureHolderGetsThePointerEverywhere) {
    child.capturePointer();
    EXPECT_TRUE(child.hasPointerCapture());
    EXPECT_EQ(Window::pointerCapture(), &child);
    // The child still gets its own client coordinates, which turn negative left of and above it:
    // 10 - 50 and 10 - 20.
    simulatePointerMove(top, {10, 10}); // outside the child
    auto moves = childRecorder.ofType(WindowEventType::pointerMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].point, (Point{-40, -10}));
    EXPECT_TRUE(topRecorder.ofType(WindowEventType::pointerMove).empty());
    child.releasePointer();
    EXPECT_EQ(Window::pointerCapture(), nullptr);
    // The same move as before, now without capture, goes to the window under the pointer.
    simulatePointerMove(top, {10, 10});
    EXPECT_EQ(topRecorder.ofType(WindowEventType::pointerMove).size(), 1u);
}

// One simulated key press and the events expected from it; text is what the key types, in UTF-8.
struct KeyCase {
    Key key;
    const char *text;
    char32_t character; // 0: no character event
};

class KeyDelivery : public WindowTree, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDelivery, KeyDownThenItsCharacter) {
    const KeyCase &keyCase = GetParam();
    simulateKey(child, keyCase.key, keyCase.text);
    auto keys = childRecorder.ofType(WindowEventType::keyDown);
    auto characters = childRecorder.ofType(WindowEventType::character);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, keyCase.key);
    if (keyCase.character == 0) {
        EXPECT_TRUE(characters.empty());
    } else {
        ASSERT_EQ(characters.size(), 1u);
        EXPECT_EQ(characters[0].character, keyCase.character);
    }
}

// Escape and Tab carry text yet must give no character event. The last case has two bytes, C3 A9,
// which must arrive as the one character U+00E9.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDelivery,
                         testing::Values(KeyCase{Key::f1, "", 0}, KeyCase{Key::f12, "", 0},
                                         KeyCase{Key::escape, "\x1b", 0}, KeyCase{Key::tab, "\t", 0},
                                         KeyCase{Key::other, "m", U'm'}, KeyCase{Key::other, "<", U'<'},
                                         KeyCase{Key::other, "~", U'~'},
                                         KeyCase{Key::other, "\xc3\xa9", U'\u00e9'}));

TEST_F(WindowTree, TimersFireByIdUntilKilled) {
    child.setTimer(1601, 5);
    EXPECT_EQ(child.timerInterval(1601), 5);
    processEventsFor(60);
    auto fired = childRecorder.ofType(WindowEventType::timer);
    // One firing is enough, since how many fit into the wait depends on scheduling.
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired[0].timerId, 1601);
    child.killTimer(1601);
    EXPECT_FALSE(child.hasTimer(1601));
    // An interval of -1 means that the window has no timer with this id.
    EXPECT_EQ(child.timerInterval(1601), -1);
    // Drops the firings from before the kill, so that whatever is found below came after it.
    childRecorder.events.clear();
    processEventsFor(30);
    EXPECT_TRUE(childRecorder.ofType(WindowEventType::timer).empty());
}

TEST_F(WindowTree, MessagesPostedFromAnotherThreadArriveOnTheLoop) {
    std::thread poster([&] {
        // The value needs more than 16 bits, 10 * 65536 + 200 = 655560, so a shortened parameter
        // would show.
        child.post(5745, (10 << 16) | 200, 0);
        top.requestClose();
    });
    // Joining first means that both calls have finished, so an empty recorder proves that delivery
    // waits for the loop rather than that the thread was slow.
    poster.join();
    EXPECT_TRUE(childRecorder.ofType(WindowEventType::posted).empty()); // not before the loop runs
    processPendingEvents();
    auto posted = childRecorder.ofType(WindowEventType::posted);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, 5745);
    EXPECT_EQ(posted[0].param1, (10 << 16) | 200);
    EXPECT_EQ(topRecorder.ofType(WindowEventType::closeRequest).size(), 1u);
}

TEST(WindowLifetime, PostToADestroyedWindowIsDropped) {
    WindowRecorder recorder;
    auto window = std::make_unique<Window>(WindowOptions{nullptr, "gone", "", {0, 0, 50, 50}}, &recorder);
    window->post(1, 2, 3);
    // The window dies while its message is still waiting; the recorder outlives it and would show
    // a late delivery.
    window.reset();
    processPendingEvents();
    EXPECT_TRUE(recorder.ofType(WindowEventType::posted).empty());
    EXPECT_EQ(recorder.ofType(WindowEventType::destroy).size(), 1u);
}

TEST(WindowLifetime, ChildrenHearOfTheirDestructionFirst) {
    std::vector<const WindowRecorder *> order;
    WindowRecorder parentRecorder, childRecorder;
    // Both recorders write to one list, which is what makes their relative order visible.
    parentRecorder.destroyOrder = childRecorder.destroyOrder = &order;
    auto parent = std::make_unique<Window>(WindowOptions{nullptr, "p", "", {0, 0, 80, 80}}, &parentRecorder);
    // The child object lives on the stack and outlasts its parent: the reset below ends its system
    // window, while the object itself stays until the end of the test.
    Window child({parent.get(), "c", "", {0, 0, 10, 10}}, &childRecorder);
    parent.reset();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &childRecorder);
    EXPECT_EQ(order[1], &parentRecorder);
    // The orphan answers without a system window behind it.
    EXPECT_EQ(child.clientRect(), Rect{});
    // Repainting an orphan must be harmless, and its destroy event must not come a second time.
    child.invalidate();
    EXPECT_EQ(childRecorder.ofType(WindowEventType::destroy).size(), 1u);
}

TEST_F(WindowTree, ResizeReportsTheNewClientSize) {
    child.setRect({0, 0, 40, 30});
    auto resized = childRecorder.ofType(WindowEventType::resize);
    ASSERT_FALSE(resized.empty());
    // The last event is checked because earlier ones may report sizes from before this change.
    EXPECT_EQ(resized.back().size, (Size{40, 30}));
}

TEST_F(WindowTree, InvalidatedWindowRepaints) {
    // Paints still due from the window's creation are run and cleared first, so a paint found
    // later comes from invalidate.
    processPendingEvents();
    childRecorder.events.clear();
    child.invalidate();
    processPendingEvents();
    EXPECT_FALSE(childRecorder.ofType(WindowEventType::paint).empty());
}

} // namespace
