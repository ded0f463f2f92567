// The piano roll view on the offscreen window system, judged by its picture: note bars in the
// columns of their keys and the rows of their frames, the band and the key ticks in their colours.
#include <atomic>
#include <initializer_list>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "klavex/display/rollview/roll_view.h"
#include "tests/klavex/display/renderer/display_snapshot.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

using platform::Colour;

// A client area of 829 x 279 gives W = 830 and H = 280: columns 10 pixels apart, rows 2 high.
constexpr int WIDTH = 829, HEIGHT = 279;

PianocorderFrame frameWith(std::initializer_list<int> columns) {
    PianocorderFrame frame = PianocorderFrame::blank();
    for (int column : columns) {
        const int bit = rollColumnBit(column);
        frame.bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    return frame;
}

class RollViewTest : public testing::Test {
  protected:
    void SetUp() override {
        host.install();
        platform::processPendingEvents();
    }
    void open() {
        view = std::make_unique<RollView>();
        view->resize({0, 0, WIDTH, HEIGHT});
        ASSERT_EQ(view->init(&container), 1);
        platform::processPendingEvents();
        geometry = rollGeometry(WIDTH + 1, HEIGHT + 1);
    }
    platform::Point middleOf(int row, int column) const {
        const platform::Rect &cell = geometry.cell[row][column];
        return {(cell.left + cell.right - 1) / 2, (cell.top + cell.bottom - 1) / 2};
    }
    static bool isBar(const platform::Surface &picture, platform::Point point) {
        return picture.pixel(point.x, point.y) == Colour{0, 0, 0, 255};
    }
    bool barAt(const platform::Surface &picture, int row, int column) const {
        return isBar(picture, middleOf(row, column));
    }
    // Separate bars down the middle of a column, and the pixel rows they cover.
    static std::pair<int, int> barsDownColumn(const platform::Surface &picture, int x) {
        int runs = 0, pixels = 0;
        bool previous = false;
        for (int y = 0; y < picture.height(); y++) {
            const bool bar = isBar(picture, {x, y});
            runs += bar && !previous ? 1 : 0;
            pixels += bar ? 1 : 0;
            previous = bar;
        }
        return {runs, pixels};
    }
    int columnMiddle(int column) const {
        return (geometry.keyTick[column].left + geometry.keyTick[column].right - 1) / 2;
    }

    ToolkitTestHost host;
    platform::Window container{{nullptr, "container", "Roll test", {0, 0, 900, 320}}};
    std::unique_ptr<RollView> view;
    RollGeometry geometry;
};

class RollAtDepth : public RollViewTest, public testing::WithParamInterface<int> {};

TEST_P(RollAtDepth, BarsStandInTheColumnsOfTheirKeysNewestAtTheTop) {
    ScopedDisplayBits bits(GetParam());
    open();
    ASSERT_TRUE(currentRollView.isSet());
    EXPECT_EQ(view->renderer()->bitCount(), GetParam());
    // 140 frames, oldest first: column 2 held throughout, column 60 in every second frame, the
    // soft pedal (column 0) in the newest five.
    for (int i = 0; i < RollGeometry::ROWS; i++) {
        std::initializer_list<int> held = {2};
        if (i % 2 == 0 && i >= 135)
            view->feedFrame(frameWith({2, 60, 0}), false);
        else if (i % 2 == 0)
            view->feedFrame(frameWith({2, 60}), false);
        else if (i >= 135)
            view->feedFrame(frameWith({2, 0}), false);
        else
            view->feedFrame(frameWith(held), false);
    }
    platform::Surface picture = drawnSnapshot(*view->renderer(), *view->getOsWindow());

    // Column 2: one bar from the top of row 0 to the bottom of row 139.
    EXPECT_EQ(barsDownColumn(picture, columnMiddle(2)), (std::pair<int, int>{1, HEIGHT}));
    EXPECT_TRUE(barAt(picture, 0, 2));
    EXPECT_TRUE(barAt(picture, 139, 2));
    // Column 60: 70 bars of one row, in the odd rows (the newest frame had it off).
    EXPECT_EQ(barsDownColumn(picture, columnMiddle(60)), (std::pair<int, int>{70, HEIGHT / 2}));
    EXPECT_FALSE(barAt(picture, 0, 60));
    EXPECT_TRUE(barAt(picture, 1, 60));
    // Soft pedal: rows 0 to 4.
    EXPECT_EQ(barsDownColumn(picture, columnMiddle(0)), (std::pair<int, int>{1, 10}));
    EXPECT_TRUE(barAt(picture, 4, 0));
    EXPECT_FALSE(barAt(picture, 5, 0));
    // Nothing in the columns of keys that were never pressed, nor between columns.
    EXPECT_EQ(barsDownColumn(picture, columnMiddle(3)).first, 0);
    EXPECT_EQ(barsDownColumn(picture, columnMiddle(81)).first, 0);
    EXPECT_EQ(barsDownColumn(picture, geometry.keyTick[2].right).first, 0);

    // Background, band and key ticks in their colours at this depth.
    EXPECT_EQ(picture.pixel(2, 10), shownColour(ROLL_BACKGROUND, GetParam()));
    EXPECT_EQ(picture.pixel(2, geometry.band.top), shownColour(ROLL_BAND, GetParam()));
    EXPECT_EQ(picture.pixel(2, geometry.band.top - 1), shownColour(ROLL_BACKGROUND, GetParam()));
    EXPECT_EQ(picture.pixel(columnMiddle(5), geometry.keyTick[5].top),
              shownColour(ROLL_KEY_TICK, GetParam()));
    EXPECT_EQ(picture.pixel(columnMiddle(5), geometry.band.top), shownColour(ROLL_BAND, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Depths, RollAtDepth, testing::Values(16, 24, 32));

TEST_F(RollViewTest, EachNewFrameMovesTheRollDownOneRow) {
    open();
    view->feedFrame(frameWith({30}), false);
    platform::Surface first = drawnSnapshot(*view->renderer(), *view->getOsWindow());
    EXPECT_TRUE(barAt(first, 0, 30));
    for (int i = 0; i < 5; i++)
        view->feedFrame(frameWith({}), false);
    platform::Surface later = drawnSnapshot(*view->renderer(), *view->getOsWindow());
    EXPECT_EQ(barsDownColumn(later, columnMiddle(30)), (std::pair<int, int>{1, 2}));
    EXPECT_TRUE(barAt(later, 5, 30));
}

TEST_F(RollViewTest, ClearedRollShowsOnlyBackgroundBandAndTicks) {
    open();
    for (int i = 0; i < 200; i++)
        view->feedFrame(frameWith({0, 1, 10, 41, 42, 81}), false);
    view->clearRoll();
    EXPECT_EQ(view->getWriteIndex(), 0);
    platform::Surface picture = drawnSnapshot(*view->renderer(), *view->getOsWindow());
    int bars = 0;
    for (int column = 0; column < RollGeometry::COLUMNS; column++)
        bars += barsDownColumn(picture, columnMiddle(column)).first;
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(picture.pixel(columnMiddle(10), geometry.keyTick[10].top), ROLL_KEY_TICK);
}

TEST_F(RollViewTest, AfterASeekSeventyRedrawsKeepThePictureAndTheNextShowsTheRing) {
    open();
    view->renderer()->stopDrawing(); // the test draws the frames itself
    for (int i = 0; i < RollGeometry::ROWS; i++)
        view->feedFrame(frameWith({10}), false);
    view->renderer()->renderFrame();
    ASSERT_TRUE(barAt(view->renderer()->presentedFrame(), 0, 10));

    view->feedFrame(frameWith({20}), true);
    for (int i = 0; i < 9; i++)
        view->feedFrame(frameWith({20}), false);
    EXPECT_EQ(view->getBlankCount(), RollView::SEEK_BLANK_REDRAWS);
    for (int redraw = 0; redraw < RollView::SEEK_BLANK_REDRAWS; redraw++) {
        view->renderer()->renderFrame();
        platform::Surface shown = view->renderer()->presentedFrame();
        ASSERT_TRUE(barAt(shown, 0, 10)) << redraw;
        ASSERT_FALSE(barAt(shown, 0, 20)) << redraw;
    }
    EXPECT_EQ(view->getBlankCount(), 0);
    view->renderer()->renderFrame();
    platform::Surface shown = view->renderer()->presentedFrame();
    EXPECT_EQ(barsDownColumn(shown, columnMiddle(20)), (std::pair<int, int>{1, 20}));
    EXPECT_TRUE(barAt(shown, 10, 10));
    EXPECT_FALSE(barAt(shown, 9, 10));
}

// A repaint shows the frame the draw thread presented and draws nothing itself: it does not use up
// one of the redraws a seek leaves the picture alone for.
TEST_F(RollViewTest, ARepaintShowsThePresentedFrameWithoutDrawingAgain) {
    open();
    // The draw thread presents its first frame in its own time; a seek before that would leave
    // the window with nothing presented to show.
    for (int attempt = 0; attempt < 500 && pngSnapshot(*view->getOsWindow()).pixel(2, 10) != ROLL_BACKGROUND;
         attempt++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    view->feedFrame(frameWith({10}), true);
    for (int attempt = 0; attempt < 500 && view->getBlankCount() == RollView::SEEK_BLANK_REDRAWS; attempt++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Once the draw thread has drawn what it was asked to, the count stays.
    int settled = view->getBlankCount();
    for (int quiet = 0; quiet < 20; quiet++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (view->getBlankCount() != settled) {
            settled = view->getBlankCount();
            quiet = 0;
        }
    }
    ASSERT_LT(settled, RollView::SEEK_BLANK_REDRAWS);
    for (int repaint = 0; repaint < 5; repaint++) {
        view->renderer()->hostWindow()->invalidate();
        platform::Surface picture = pngSnapshot(*view->getOsWindow());
        EXPECT_FALSE(barAt(picture, 0, 10));
        EXPECT_EQ(picture.pixel(2, 10), ROLL_BACKGROUND);
    }
    EXPECT_EQ(view->getBlankCount(), settled);
}

TEST_F(RollViewTest, WindowTakesItsSizesAndHostWindow) {
    open();
    EXPECT_STREQ(view->getName(), "Piano Roll View");
    EXPECT_EQ(view->getPreference(SizePreference::suggestedWidth), 360);
    EXPECT_EQ(view->getPreference(SizePreference::suggestedHeight), 240);
    EXPECT_EQ(view->getPreference(SizePreference::minimumWidth), 360);
    EXPECT_EQ(view->getPreference(SizePreference::minimumHeight), 240);
    EXPECT_EQ(view->getPreference(SizePreference::maximumWidth), -1);
    EXPECT_EQ(view->renderer()->hostWindow()->className(), "RollWndDDHost");
    EXPECT_EQ(view->renderer()->backSurfaceSize(), (platform::Size{WIDTH + 1, HEIGHT + 1}));
    view->resize({0, 0, 400, 300});
    platform::processPendingEvents();
    EXPECT_EQ(view->renderer()->backSurfaceSize(), (platform::Size{401, 301}));
    EXPECT_EQ(view->renderer()->hostWindow()->rect(), (platform::Rect{0, 0, 400, 300}));
    RollGeometry resized = view->renderer()->geometry();
    EXPECT_EQ(resized.band, rollGeometry(401, 301).band);
    EXPECT_EQ(resized.cell, rollGeometry(401, 301).cell);
}

TEST_F(RollViewTest, ClosingWhileTheConverterFeedsLeavesNoLiveView) {
    open();
    std::atomic<bool> stop{false};
    std::atomic<int> fed{0};
    std::thread converter([&] {
        for (int i = 0; !stop.load(); i++)
            currentRollView.with([&](RollViewLink &roll) {
                roll.feedFrame(frameWith({i % 82}), i % 500 == 0);
                fed++;
            });
    });
    while (fed.load() < 1000)
        std::this_thread::yield();
    view.reset();
    const int fedAtClose = fed.load();
    EXPECT_FALSE(currentRollView.isSet());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    converter.join();
    EXPECT_EQ(fed.load(), fedAtClose);
}

} // namespace
