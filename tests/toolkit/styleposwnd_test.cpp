/*
 * Checks how a StylePosWnd turns four edge rules per child into a rectangle, and when it does so.
 * Each rule holds a scalar, a style and, for lock styles, a sibling to follow. A table of cases
 * covers the styles, the clamping to the parent and the messages for rules that do not fit
 * together. The other tests build small layouts by hand to follow locked siblings, late additions,
 * resizing, the caption strip and the render ratio. Children are allocated with new and handed to
 * the layout, which deletes them when it is destroyed.
 */
#include <gtest/gtest.h>

#include "tests/platform/window/window_recorder.h"
#include "tests/toolkit/toolkit_test_host.h"
#include "toolkit/skin.h"
#include "toolkit/styleposwnd.h"

namespace {

using S = StylePosWnd;
using platform::Rect;

// A child that paints itself in one colour and counts its destruction.
struct PaintedChild : BaseWnd {
    // Tests look for this colour in a grabbed picture, so it has to differ from what the layout
    // paints around the child.
    platform::Colour colour = platform::Colour::rgb(0xFF0000);
    // Optional counter that belongs to the test. It must outlive the child, because the destructor
    // writes through it.
    int *destroyed = nullptr;
    // Answer of handleRatio: true makes the layout use the rules as they stand, false makes it
    // apply the render ratio to them.
    bool scalesItself = true;
    ~PaintedChild() override {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    bool handleRatio() const override { return scalesItself; }

  protected:
    int onPaint(platform::Surface &canvas) override {
        canvas.fill(colour);
        return 1;
    }
};

// Input and outcome of one layout with a single child. The client size and the four rules go in;
// the rectangle and the message are what must come out.
struct PlacementCase {
    // Only labels a failure message; it has no effect on the placement.
    const char *what;
    int clientWidth;
    int clientHeight;
    EdgeRule left, top, right, bottom;
    Rect expected;
    const char *debugText; // the one line written, or "" for none
};

class Placement : public ToolkitTest, public testing::WithParamInterface<PlacementCase> {};

// Lays out one child by the rules of the case and checks the result in three ways: the rectangle
// the child reports, the debug line written on the way, and the pixels that are really painted.
TEST_P(Placement, EdgeRulesPlaceTheChild) {
    const PlacementCase &placement = GetParam();
    // The raw pointer serves the calls below, while the unique_ptr frees the layout when the test
    // ends, and the layout in turn deletes the child.
    auto *layout = new StylePosWnd;
    std::unique_ptr<StylePosWnd> owner(layout);
    auto *child = new PaintedChild;
    // Added before init, so that init places the child as part of its own work, with the size from
    // resize already set.
    layout->addChild({child, placement.left, placement.top, placement.right, placement.bottom, 0});
    layout->resize({0, 0, placement.clientWidth, placement.clientHeight});
    // Drops whatever the steps so far have written, so that a case without a message can demand an
    // empty list.
    host.debugLines.clear();
    layout->init(&container);
    // Lets queued window events run first, so the checks see the settled state, including any
    // layout those events cause.
    platform::processPendingEvents();
    EXPECT_EQ(child->getWindowRect(), placement.expected) << placement.what;
    // Every placement writes its rule errors again: keep the lines of the last one.
    std::vector<std::string> lastRun(host.debugLines.end() - std::min<size_t>(host.debugLines.size(), 1),
                                     host.debugLines.end());
    // An empty debugText means that no line at all may appear, not merely that the last one is
    // right. The failure text calls front() only once the check has failed, when the list cannot
    // be empty. If nothing was written, lastRun is empty too, because min keeps the iterator from
    // stepping back before the start.
    if (placement.debugText[0] == 0)
        EXPECT_TRUE(host.debugLines.empty()) << placement.what << ": " << host.debugLines.front();
    else
        EXPECT_EQ(lastRun, std::vector<std::string>{std::string("StylePosWnd::updatePositions -- ") +
                                                    placement.debugText})
            << placement.what;
    // What shows is the child's colour on exactly its rectangle.
    platform::Surface picture = layout->getOsWindow()->grab();
    // An equal count means the child is neither clipped nor painted beyond its rectangle. For the
    // first case that is 330 * 20 = 6600 pixels.
    EXPECT_EQ(countPixels(picture, child->colour), placement.expected.width() * placement.expected.height());
}

// Keeps the tables short. The lock defaults to null, which the case "lock style without a window"
// needs to get its message.
constexpr EdgeRule rule(int scalar, int style, BaseWnd *lock = nullptr) {
    return {scalar, style, lock};
}

// FROM_OWN_SIDE counts from the edge's own side, so a right of -10 in 350 gives 340. LOOSE counts
// from the opposite edge: bottom 10 + 20 = 30, or left 195 - 30 = 165. A CENTER pair shares its
// size as scalar; (301 - 100) / 2 truncates to a margin of 100 on both sides, which makes the
// child 101 wide. A rule that does not fit writes its message and then acts like FROM_LEFT_TOP, so
// LOCK_TOP with 15 on the left edge still gives 15. With both edges loose only the left falls
// back, and the right becomes 10 + 30 = 40.
INSTANTIATE_TEST_SUITE_P(Rules, Placement,
                         testing::Values(PlacementCase{"own sides and a loose bottom",
                                                       350,
                                                       200,
                                                       rule(10, S::FROM_OWN_SIDE),
                                                       rule(10, S::FROM_OWN_SIDE),
                                                       rule(-10, S::FROM_OWN_SIDE),
                                                       rule(20, S::LOOSE),
                                                       {10, 10, 340, 30},
                                                       ""},
                                         PlacementCase{"centred pair",
                                                       301,
                                                       50,
                                                       rule(100, S::CENTER),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(100, S::CENTER),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {100, 0, 201, 10},
                                                       ""},
                                         PlacementCase{"centred vertically",
                                                       100,
                                                       51,
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(20, S::CENTER),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       rule(20, S::CENTER),
                                                       {0, 15, 10, 36},
                                                       ""},
                                         PlacementCase{"loose left from the right",
                                                       200,
                                                       100,
                                                       rule(30, S::LOOSE),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(-5, S::FROM_OWN_SIDE),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {165, 0, 195, 10},
                                                       ""},
                                         PlacementCase{"right beyond the parent is clamped",
                                                       350,
                                                       200,
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(50, S::FROM_OWN_SIDE),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {10, 0, 350, 10},
                                                       ""},
                                         PlacementCase{"left before the parent is clamped",
                                                       100,
                                                       100,
                                                       rule(-20, S::FROM_LEFT_TOP),
                                                       rule(-5, S::FROM_OWN_SIDE),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {0, 0, 10, 10},
                                                       ""},
                                         PlacementCase{"LOCK_TOP on the left edge",
                                                       200,
                                                       100,
                                                       rule(15, S::LOCK_TOP),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(50, S::FROM_LEFT_TOP),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {15, 0, 50, 10},
                                                       "You cannot use LOCK_TOP for pos.left\n"},
                                         PlacementCase{"LOCK_LEFT on the top edge",
                                                       200,
                                                       100,
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(7, S::LOCK_LEFT),
                                                       rule(50, S::FROM_LEFT_TOP),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {0, 7, 50, 10},
                                                       "You cannot use LOCK_LEFT for pos.top\n"},
                                         PlacementCase{"LOCK_BOTTOM on the right edge",
                                                       200,
                                                       100,
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(40, S::LOCK_BOTTOM),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {0, 0, 40, 10},
                                                       "You cannot use LOCK_BOTTOM for pos.right\n"},
                                         PlacementCase{"LOCK_RIGHT on the bottom edge",
                                                       200,
                                                       100,
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(40, S::FROM_LEFT_TOP),
                                                       rule(12, S::LOCK_RIGHT),
                                                       {0, 0, 40, 12},
                                                       "You cannot use LOCK_RIGHT for pos.bottom\n"},
                                         PlacementCase{"lock style without a window",
                                                       200,
                                                       100,
                                                       rule(8, S::LOCK_LEFT),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(40, S::FROM_LEFT_TOP),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {8, 0, 40, 10},
                                                       "You must provide a pointer for LOCK_LEFT\n"},
                                         PlacementCase{"both horizontal edges loose",
                                                       200,
                                                       100,
                                                       rule(10, S::LOOSE),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(30, S::LOOSE),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {10, 0, 40, 10},
                                                       "Opposite edges cannot both be LOOSE.\n"},
                                         PlacementCase{"CENTER facing another style",
                                                       200,
                                                       100,
                                                       rule(50, S::CENTER),
                                                       rule(0, S::FROM_LEFT_TOP),
                                                       rule(80, S::FROM_LEFT_TOP),
                                                       rule(10, S::FROM_LEFT_TOP),
                                                       {50, 0, 80, 10},
                                                       "Opposite edges must both be CENTER.\n"},
                                         PlacementCase{
                                             "CENTER pair with unequal scalars",
                                             200,
                                             100,
                                             rule(0, S::FROM_LEFT_TOP),
                                             rule(20, S::CENTER),
                                             rule(10, S::FROM_LEFT_TOP),
                                             rule(30, S::CENTER),
                                             {0, 20, 10, 30},
                                             "Opposite edges must have equal scalars when CENTER.\n"}));

// A lock reads the rectangle its sibling has at that moment, so the result depends on the order in
// which children are placed. A child locked to a later one needs a second pass before it is right.
TEST_F(ToolkitTest, LockedEdgesFollowTheSiblingsCurrentRectangle) {
    StylePosWnd layout;
    auto *first = new PaintedChild;
    auto *second = new PaintedChild;
    auto *third = new PaintedChild;
    // first locks to second, which is placed after it; third locks to first.
    layout.addChild({first, rule(5, S::LOCK_RIGHT, second), rule(0, S::FROM_LEFT_TOP), rule(20, S::LOOSE),
                     rule(10, S::FROM_LEFT_TOP), 0});
    // This child depends on nobody, so its right edge is 40 after any pass.
    layout.addChild({second, rule(10, S::FROM_LEFT_TOP), rule(0, S::FROM_LEFT_TOP),
                     rule(40, S::FROM_LEFT_TOP), rule(10, S::FROM_LEFT_TOP), 0});
    // Locked to a child placed earlier in the same pass, so it sees the fresh rectangle of first
    // and needs no extra pass of its own.
    layout.addChild({third, rule(0, S::LOCK_LEFT, first), rule(2, S::LOCK_BOTTOM, first), rule(10, S::LOOSE),
                     rule(5, S::LOOSE), 0});
    layout.resize({0, 0, 200, 100});
    layout.init(&container);
    // During initialisation the second child was still at its first, empty rectangle.
    layout.updatePositions();
    // The left edge is the right edge of second plus 5, so 40 + 5 = 45, and the loose right edge
    // adds 20 to that. In the first pass the empty rectangle of second had no 40 to offer.
    EXPECT_EQ(first->getWindowRect(), (Rect{45, 0, 65, 10}));
    // The left edge equals that of first, 45 + 0, and the top is its bottom plus 2, so 10 + 2 =
    // 12. The loose edges then add the width of 10 and the height of 5.
    EXPECT_EQ(third->getWindowRect(), (Rect{45, 12, 55, 17}));
}

// Compares a child added before init with one added after it. The first is initialised and placed
// by the layout's init; the second only gets its parent at once and waits for the next paint to be
// placed.
TEST_F(ToolkitTest, ChildrenGetInitialisedInOrderAndLaterOnesOnlyTheirParent) {
    StylePosWnd layout;
    auto *early = new PaintedChild;
    layout.addChild({early, rule(0, S::FROM_LEFT_TOP), rule(0, S::FROM_LEFT_TOP), rule(10, S::FROM_LEFT_TOP),
                     rule(10, S::FROM_LEFT_TOP), 0});
    // Adding a child only marks the positions as out of date; nothing is placed yet.
    EXPECT_TRUE(layout.getPositionsPending());
    layout.resize({0, 0, 100, 100});
    layout.init(&container);
    EXPECT_TRUE(early->isInited());
    EXPECT_EQ(early->getParent(), &layout);
    // Init has done the pending layout and cleared the mark.
    EXPECT_FALSE(layout.getPositionsPending());
    auto *late = new PaintedChild;
    layout.addChild({late, rule(0, S::FROM_LEFT_TOP), rule(0, S::FROM_LEFT_TOP), rule(10, S::FROM_LEFT_TOP),
                     rule(10, S::FROM_LEFT_TOP), 0});
    EXPECT_EQ(late->getParent(), &layout);
    // A caller that adds a child to a running layout cannot count on the child being initialised
    // when addChild returns.
    EXPECT_FALSE(late->isInited());
    EXPECT_TRUE(layout.getPositionsPending());
    platform::processPendingEvents(); // the next paint places it
    // Forces the paint to happen now, so the checks below do not depend on when the platform would
    // have painted.
    layout.getOsWindow()->updateNow();
    EXPECT_FALSE(layout.getPositionsPending());
    EXPECT_EQ(late->getWindowRect(), (Rect{0, 0, 10, 10}));
}

TEST_F(ToolkitTest, ResizeLaysOutAgainAndDestructionTakesTheChildren) {
    // Declared before the layout, so it is still alive when the child's destructor adds to it,
    // even if the test ends early.
    int destroyed = 0;
    auto layout = std::make_unique<StylePosWnd>();
    auto *child = new PaintedChild;
    child->destroyed = &destroyed;
    layout->addChild({child, rule(10, S::FROM_OWN_SIDE), rule(10, S::FROM_OWN_SIDE),
                      rule(-10, S::FROM_OWN_SIDE), rule(-10, S::FROM_OWN_SIDE), 0});
    layout->resize({0, 0, 100, 100});
    layout->init(&container);
    // No call to updatePositions is needed, since resize places the children itself. The new edges
    // are 200 - 10 = 190 and 50 - 10 = 40.
    layout->resize({0, 0, 200, 50});
    EXPECT_EQ(child->getWindowRect(), (Rect{10, 10, 190, 40}));
    // Destroyed by hand, so the count can be read afterwards. Exactly 1 shows that the child is
    // deleted, and only once.
    layout.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ToolkitTest, CaptionStripTakesTheTopOfTheClientArea) {
    StylePosWnd layout;
    auto *child = new PaintedChild;
    // With zero distance from all four sides the child fills the client area, so its rectangle
    // shows directly how much the strip takes away.
    layout.addChild({child, rule(0, S::FROM_OWN_SIDE), rule(0, S::FROM_OWN_SIDE), rule(0, S::FROM_OWN_SIDE),
                     rule(0, S::FROM_OWN_SIDE), 0});
    layout.setName("Strip");
    layout.resize({0, 0, 100, 80});
    layout.init(&container);
    // A name alone does not bring up the strip; its height counts as 0 until the label is shown.
    EXPECT_EQ(layout.getLabelHeight(), 0); // hidden by default
    EXPECT_EQ(child->getWindowRect(), (Rect{0, 0, 100, 80}));
    // Takes effect at once: the client rectangle shrinks and the child is placed again before the
    // call returns.
    layout.setShowLabel(true);
    int strip = layout.getLabelHeight();
    // Stops here if there is no real strip, because the checks below would then compare with the
    // wrong row.
    ASSERT_GT(strip, 8);
    EXPECT_EQ(layout.getClientRect(), (Rect{0, strip, 100, 80}));
    // Rules measure from the client area, not from the window, so a top distance of 0 now means
    // the row just below the strip.
    EXPECT_EQ(child->getWindowRect(), (Rect{0, strip, 100, 80}));
    platform::Surface picture = layout.getOsWindow()->grab();
    EXPECT_EQ(picture.pixel(99, 0), skin::colour("common.labelwnd.background"));
    // The strip covers rows 0 to strip - 1, so this is the first row of the child.
    EXPECT_EQ(picture.pixel(99, strip), child->colour);
}

// Gives two children the same rules under a ratio of 0.5, so that their rectangles differ only
// through handleRatio.
TEST_F(ToolkitTest, RulesOfAChildThatDoesNotScaleItselfAreScaled) {
    StylePosWnd layout;
    // Set before the children are added and placed, so the one layout made by init already uses
    // it.
    layout.setRenderRatio(0.5);
    auto *child = new PaintedChild;
    // The layout has to scale for this child; plain keeps the default and gets its rules unscaled.
    child->scalesItself = false;
    auto *plain = new PaintedChild;
    layout.addChild(
        {child, rule(60, S::CENTER), rule(5, S::FROM_LEFT_TOP), rule(60, S::CENTER), rule(10, S::LOOSE), 0});
    layout.addChild(
        {plain, rule(60, S::CENTER), rule(5, S::FROM_LEFT_TOP), rule(60, S::CENTER), rule(10, S::LOOSE), 0});
    // The odd width makes the centring round: 141 / 2 gives 70, not 70.5.
    layout.resize({0, 0, 201, 100});
    layout.init(&container);
    // m = (201 - 60) / 2 = 70, scaled to 35 on both sides; top 5 * 0.5 truncated, height 10 * 0.5.
    EXPECT_EQ(child->getWindowRect(), (Rect{35, 2, 166, 7}));
    // The same margin of 70 stays unscaled here, so the right edge is 201 - 70 = 131. The ratio
    // for the other child applies to the finished margin, not to the scalar: halving 60 first
    // would have given (201 - 30) / 2 = 85 instead of 35.
    EXPECT_EQ(plain->getWindowRect(), (Rect{70, 5, 131, 15}));
}

} // namespace
