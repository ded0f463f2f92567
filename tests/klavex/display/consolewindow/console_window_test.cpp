// The Superscan console on the offscreen window system, judged by its picture: the LEDs a person
// would see lit in a PNG snapshot of the window, against the console model's panel.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/window/console_window.h"
#include "platform/messagebox/message_box.h"
#include "platform/timer/clock.h"
#include "tests/klavex/display/renderer/display_snapshot.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

constexpr platform::Colour BACKGROUND{18, 0, 0, 255};

// Registers its own address with the observer, so an object must stay where it is while it lives.
// The destructor takes the observer away before the list is destroyed.
struct RecordedBoxes {
    std::vector<std::pair<std::string, std::string>> boxes; // caption, text
    RecordedBoxes() {
        platform::setMessageBoxObserver(
            [](const char *text, const char *caption, unsigned, void *context) {
                static_cast<RecordedBoxes *>(context)->boxes.emplace_back(caption, text);
            },
            this);
    }
    ~RecordedBoxes() { platform::setMessageBoxObserver(nullptr, nullptr); }
};

// The red of a lit LED, not the dark panel nor a grey window background.
bool isLedRed(platform::Colour colour) {
    // Comparing green and blue with half the red rules out greys of any brightness, where the
    // three are equal. The limit of 128 rules out the panel background, whose red is 18.
    return colour.red >= 128 && colour.green < colour.red / 2 && colour.blue < colour.red / 2;
}

class ConsoleWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        host.install();
        platform::processPendingEvents();
    }

    void open(int width, int height) {
        window = std::make_unique<ConsoleWindow>(SuperscanConsoleOptions{&timers, 30, {}});
        window->resize({0, 0, width, height});
        // The result is 1 even in the test where no surface can be created, so it does not tell
        // whether drawing works. That failure shows in the message box and the debug line.
        ASSERT_EQ(window->init(&container), 1);
        platform::processPendingEvents();
    }
    void show(const std::string &text) {
        window->console().feedByte(SuperscanCode::CLEAR);
        for (char c : text)
            window->console().feedByte(static_cast<uint8_t>(c));
        // One tick for each character, and a few more for the CLEAR and to spare.
        ticks(static_cast<int>(text.size()) + 4);
    }
    void ticks(int count) {
        // The step equals the interval of 30 given to the console in open. Waiting for the timer
        // thread after each one lets that tick finish before the clock moves on, so the console is
        // not read halfway through.
        for (int i = 0; i < count; i++) {
            clock.advanceMilliseconds(30);
            timers.waitUntilIdle();
        }
    }
    // The LEDs lit in a picture of the window: a lit LED is bright red at the middle of its cell.
    static LedPanel litIn(const platform::Surface &picture, const LedGeometry &geometry) {
        LedPanel seen;
        for (int row = 0; row < LedPanel::ROWS; row++)
            for (int column = 0; column < LedPanel::COLUMNS; column++) {
                // The right and bottom edges lie one past the LED, hence the - 1: an LED from 10
                // to 20 covers pixels 10 to 19 and is sampled at 14.
                const platform::Rect &led = geometry.led(row, column);
                platform::Colour middle =
                    picture.pixel((led.left + led.right - 1) / 2, (led.top + led.bottom - 1) / 2);
                seen.setLit(row, column, isLedRed(middle));
            }
        return seen;
    }
    LedPanel shownPanel() {
        // The client rectangle gives its last coordinates, while the geometry wants sizes, so both
        // need one more: a right edge of 1080 is 1081 pixels.
        platform::Rect client = window->getClientRect();
        return litIn(drawnSnapshot(*window->renderer(), *window->getOsWindow()),
                     ledGeometry(client.right + 1, client.bottom + 1));
    }

    // The order of these members matters. The timer thread is built on the clock, so the clock
    // comes first, and the window comes last so that it is destroyed before the timers, the
    // container and the host it uses.
    ToolkitTestHost host;
    platform::Window container{{nullptr, "container", "Console test", {0, 0, 1500, 400}}};
    platform::FakeClock clock;
    platform::TimerThread timers{clock};
    std::unique_ptr<ConsoleWindow> window;
};

class ConsoleAtDepth : public ConsoleWindowTest, public testing::WithParamInterface<int> {};

TEST_P(ConsoleAtDepth, TextShowsAsRedLedsOnADarkPanel) {
    // Set before the window opens, so that its surfaces are created at this depth, and kept until
    // the end of the test.
    ScopedDisplayBits bits(GetParam());
    open(1255, 126);
    ASSERT_TRUE(SuperscanConsole::instance.names(&window->console()));
    show("PIANOCORDER 4500");
    LedPanel model = window->console().panel();
    // Guards the comparisons below, which two empty panels would pass as well.
    ASSERT_GT(model.litCount(), 100);
    EXPECT_EQ(window->renderer()->bitCount(), GetParam());

    platform::Surface picture = drawnSnapshot(*window->renderer(), *window->getOsWindow());
    LedGeometry geometry = ledGeometry(1256, 127);
    LedPanel seen = litIn(picture, geometry);
    EXPECT_EQ(seen.litCount(), model.litCount());
    EXPECT_EQ(seen.toText(), model.toText());
    // Text of 16 characters: nothing beyond its 96 columns.
    EXPECT_EQ(seen.rowText(3, 96, 12), std::string(12, '.'));

    // Above the panel, and between LEDs, only the dark background.
    EXPECT_EQ(picture.pixel(20, 5), shownColour(BACKGROUND, GetParam()));
    // A lit LED: a bright middle, a round lens whose corners fade to the dark.
    int lit = 0;
    // Needs a lit LED in the top row, which the text provides. The search takes the first one from
    // the left.
    while (!model.isLit(0, lit))
        lit++;
    const platform::Rect &led = geometry.led(0, lit);
    platform::Colour middle = picture.pixel((led.left + led.right - 1) / 2, (led.top + led.bottom - 1) / 2);
    platform::Colour corner = picture.pixel(led.left, led.top);
    EXPECT_GE(middle.red, 200);
    EXPECT_LT(middle.green, 160);
    EXPECT_LT(corner.red, middle.red / 2);
}

INSTANTIATE_TEST_SUITE_P(Depths, ConsoleAtDepth, testing::Values(16, 24, 32));

TEST_F(ConsoleWindowTest, DrawThreadPresentsWhatTheTicksChanged) {
    open(1080, 100);
    show("HELLO");
    const int expected = window->console().panel().litCount();
    ASSERT_GT(expected, 0);
    LedGeometry geometry = ledGeometry(1081, 101);
    // The draw thread presents on its own; wait for the frame it hands the window.
    int presentedLit = -1;
    // Polls for about five seconds at most. A frame may not exist yet or may show an earlier
    // state, so the loop goes on until the count matches.
    for (int attempt = 0; attempt < 500 && presentedLit != expected; attempt++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        platform::Surface frame = window->renderer()->presentedFrame();
        if (!frame.isNull())
            presentedLit = litIn(frame, geometry).litCount();
    }
    EXPECT_EQ(presentedLit, expected);
}

TEST_F(ConsoleWindowTest, ResizingLaysTheLedsOutAgain) {
    open(1080, 40);
    show("RESIZE");
    struct Size {
        int width, height;
    };
    // Goes larger, then smaller, then back to the opening size, so the layout has to be recomputed
    // in both directions rather than just grow.
    for (Size size : {Size{1400, 300}, Size{700, 60}, Size{1080, 40}}) {
        window->resize({0, 0, size.width, size.height});
        platform::processPendingEvents();
        LedGeometry expected = ledGeometry(size.width + 1, size.height + 1);
        LedGeometry geometry = window->renderer()->geometry();
        EXPECT_EQ(geometry.cellWidth, expected.cellWidth) << size.width;
        EXPECT_EQ(geometry.cellHeight, expected.cellHeight) << size.width;
        EXPECT_EQ(geometry.leds, expected.leds) << size.width;
        EXPECT_EQ(window->renderer()->backSurfaceSize(), (platform::Size{size.width + 1, size.height + 1}));
        EXPECT_EQ(window->renderer()->hostWindow()->rect(), (platform::Rect{0, 0, size.width, size.height}));
        EXPECT_EQ(window->renderer()->ledSurface().width(), expected.cellWidth);
        EXPECT_EQ(shownPanel(), window->console().panel()) << size.width;
    }
}

TEST_F(ConsoleWindowTest, TooSmallForLedsDrawsNoFrames) {
    // The width counts coordinates 0 to 200, that is 201 pixels for 108 columns, or 1.86 each.
    open(200, 40); // cells of 1.86 x 0.8 pixels
    EXPECT_TRUE(window->renderer()->ledSurface().isNull());
    show("A");
    // Nothing drawn, so the picture has no LED and no fresh background either.
    platform::Surface picture = drawnSnapshot(*window->renderer(), *window->getOsWindow());
    int red = 0;
    for (int y = 0; y < picture.height(); y++)
        for (int x = 0; x < picture.width(); x++)
            red += isLedRed(picture.pixel(x, y)) ? 1 : 0;
    EXPECT_EQ(red, 0);
}

TEST_F(ConsoleWindowTest, LostSurfacesAreRestoredWithTheLedPicture) {
    open(1080, 100);
    show("LOST");
    // The next snapshot has to restore the surfaces and draw the LED picture again. The count
    // checked after the comparison makes sure that two blank panels do not pass.
    window->renderer()->loseSurfaces();
    EXPECT_EQ(shownPanel(), window->console().panel());
    EXPECT_GT(shownPanel().litCount(), 0);
    EXPECT_TRUE(host.debugLines.empty()) << "a lost surface is not reported";
}

TEST_F(ConsoleWindowTest, SizePreferencesFollowTheScreen) {
    open(1080, 100);
    // Integer arithmetic, rounding down at both steps: a screen 1920 wide gives 1881, and a height
    // of 188.
    const int width = platform::Window::primaryScreenSize().width * 98 / 100;
    ASSERT_GT(width, 0);
    EXPECT_EQ(window->getPreference(SizePreference::suggestedWidth), width);
    EXPECT_EQ(window->getPreference(SizePreference::suggestedHeight), width / 10);
    EXPECT_EQ(window->getPreference(SizePreference::minimumWidth), 360);
    EXPECT_EQ(window->getPreference(SizePreference::minimumHeight), 10);
    EXPECT_EQ(window->getPreference(SizePreference::maximumWidth), -1);
    EXPECT_EQ(window->getPreference(SizePreference::maximumHeight), -1);
    EXPECT_STREQ(window->getName(), "Superscan Display Console");
    EXPECT_EQ(window->renderer()->hostWindow()->className(), "SuperscanWndDDHost");
    EXPECT_EQ(window->renderer()->hostWindow()->caption(), "Child");
}

TEST_F(ConsoleWindowTest, ADisplayNoSurfaceCanHaveFailsTheInitialisation) {
    // The observer has to be in place before the window opens, because the error box appears
    // during initialisation.
    RecordedBoxes boxes;
    ScopedDisplayBits bits("8");
    open(1080, 100);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0],
              (std::pair<std::string, std::string>{"Error", "Failed to initialize DirectDraw"}));
    EXPECT_EQ(host.debugLines, std::vector<std::string>{"Create primary surface (DDERR_INVALIDPIXELFORMAT)"});
    EXPECT_FALSE(SuperscanConsole::instance.isSet());
    EXPECT_FALSE(window->renderer()->isRunning());
}

TEST_F(ConsoleWindowTest, ClosingWhileTheConverterFeedsLeavesNoLiveConsole) {
    open(1080, 100);
    std::atomic<bool> stop{false};
    std::atomic<int> fed{0};
    std::thread converter([&] {
        const std::string text = "FEEDING ";
        for (int i = 0; !stop.load(); i++)
            SuperscanConsole::instance.with([&](SuperscanConsole &console) {
                console.feedByte(static_cast<uint8_t>(text[i % text.size()]));
                fed++;
            });
    });
    // Waits until the feeding is well under way, so that the window really closes in the middle of
    // it.
    while (fed.load() < 1000)
        std::this_thread::yield();
    ticks(5);
    // Destroys the console while the other thread keeps asking for it. A call already inside the
    // console must be finished when this returns, or the count read next could still grow.
    window.reset();
    const int fedAtClose = fed.load();
    EXPECT_FALSE(SuperscanConsole::instance.isSet());
    // Gives the converter time for many more attempts. They must all find no console, and the
    // count must stay as it was at closing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    converter.join();
    EXPECT_EQ(fed.load(), fedAtClose) << "nothing reaches a console that is gone";
}

} // namespace
