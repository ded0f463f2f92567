/*
 * Checks the control window at three levels: the static conversions between slider positions and
 * values, the captions, and a live window driven by simulated keys, pointer and messages. The live
 * tempo, volume and transposition are process-wide atomics shared by the window, the host's
 * service and other threads, so the fixture resets them before it builds a window. Steps from
 * another thread change a live value at once, but the captions follow when the window thread
 * handles its pending events. The last two tests do without the fixture, to check how the window
 * takes and returns the host's playlist service.
 */
#include <thread>

#include <gtest/gtest.h>

#include "klavex/accessories/control/control_window.h"
#include "klavex/playback/component/live_adjustments_service.h"
#include "klavex/settings/settings.h"
#include "platform/window/input_simulation.h"
#include "runtime/host_codes.h"
#include "tests/platform/window/window_recorder.h"
#include "tests/toolkit/toolkit_test_host.h"
#include "toolkit/skin.h"

namespace {

using platform::Key;
using platform::Rect;

enum class Kind { tempo, volume, transpose };

// One slider position and the value it must read as. Volume and transposition have fixed ranges,
// so their cases leave min and max at 0.
struct ConversionCase {
    Kind kind;
    int min, max; // tempo range
    int32_t position;
    int value;
};

class PositionToValue : public testing::TestWithParam<ConversionCase> {};

TEST_P(PositionToValue, SliderPositionGivesTheValue) {
    const ConversionCase &c = GetParam();
    // The slider's middle stands for 100 % when the range reaches that far, otherwise for the
    // midpoint: 10..200 gives 100, while 50..80 gives (50 + 80) / 2 = 65.
    int mid = c.max < 100 ? (c.min + c.max) / 2 : 100;
    switch (c.kind) {
    case Kind::tempo:
        EXPECT_EQ(ControlWindow::positionToTempo(c.position, c.min, mid, c.max), c.value);
        break;
    case Kind::volume:
        EXPECT_EQ(ControlWindow::positionToVolume(c.position), c.value);
        break;
    case Kind::transpose:
        EXPECT_EQ(ControlWindow::positionToTranspose(c.position), c.value);
        break;
    }
}

// The transposition cases sit on the edges of equal steps: 25 values share 65536 positions,
// 2621.44 each. So 2621 still reads as -12 and 2622 as -11, and the last step begins at 24 *
// 2621.44 = 62914.56, between 62914 and 62915.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionToValue,
    testing::Values(
        ConversionCase{Kind::tempo, 10, 200, 32768, 100}, ConversionCase{Kind::tempo, 10, 200, 0, 10},
        ConversionCase{Kind::tempo, 10, 200, 65535, 200}, ConversionCase{Kind::tempo, 50, 80, 32768, 65},
        ConversionCase{Kind::tempo, 50, 80, 0, 50}, ConversionCase{Kind::tempo, 50, 80, 65535, 80},
        ConversionCase{Kind::volume, 0, 0, 32767, 0}, ConversionCase{Kind::volume, 0, 0, 0, -32},
        ConversionCase{Kind::volume, 0, 0, 65535, 32}, ConversionCase{Kind::volume, 0, 0, 1000, -31},
        ConversionCase{Kind::transpose, 0, 0, 0, -12}, ConversionCase{Kind::transpose, 0, 0, 2621, -12},
        ConversionCase{Kind::transpose, 0, 0, 2622, -11}, ConversionCase{Kind::transpose, 0, 0, 32768, 0},
        ConversionCase{Kind::transpose, 0, 0, 62914, 11}, ConversionCase{Kind::transpose, 0, 0, 62915, 12},
        ConversionCase{Kind::transpose, 0, 0, 65535, 12}));

TEST(ValueToPosition, EveryValueComesBackFromItsPosition) {
    // Below the middle positions are truncated toward zero, so only the upper half comes back
    // exactly (-31 shows at 1024, which reads as -30).
    for (int volume = 0; volume <= 32; volume++)
        EXPECT_EQ(ControlWindow::positionToVolume(ControlWindow::volumeToPosition(volume)), volume);
    EXPECT_EQ(ControlWindow::positionToVolume(ControlWindow::volumeToPosition(-31)), -30);
    for (int transpose = -12; transpose <= 12; transpose++)
        EXPECT_EQ(ControlWindow::positionToTranspose(ControlWindow::transposeToPosition(transpose)),
                  transpose);
    // The two halves of the tempo slider have different scales, 90 steps below the middle and 100
    // above it, and each of the 191 tempos has to survive the round trip.
    for (int tempo = 10; tempo <= 200; tempo++)
        EXPECT_EQ(
            ControlWindow::positionToTempo(ControlWindow::tempoToPosition(tempo, 10, 100, 200), 10, 100, 200),
            tempo);
    EXPECT_EQ(ControlWindow::tempoToPosition(100, 10, 100, 200), 32768);
    // The middle is passed in by the caller: 65 lies halfway between 50 and 80, so it gets the
    // same position as 100 does in the default range.
    EXPECT_EQ(ControlWindow::tempoToPosition(65, 50, 65, 80), 32768);
    EXPECT_EQ(ControlWindow::volumeToPosition(0), 32768);
    EXPECT_EQ(ControlWindow::transposeToPosition(12), 65535);
    // A range whose middle is its maximum (87..100): the middle shows the tempo at it.
    EXPECT_EQ(ControlWindow::tempoToPosition(100, 87, 100, 100), 32768);
    // With the middle equal to the maximum, the upper half has no width, so the whole range
    // 87..100 lies on positions 0 to 32768.
    EXPECT_EQ(ControlWindow::tempoToPosition(87, 87, 100, 100), 0);
}

// Positive values carry a plus sign and zero carries none. Only +1 and -1 take the singular "half
// step"; 0 counts as plural.
TEST(Captions, SignsAndPlurals) {
    const struct {
        String text;
        const char *expected;
    } cases[] = {
        {ControlWindow::transposeCaption(1), "Transposition : +1 half step"},
        {ControlWindow::transposeCaption(-2), "Transposition : -2 half steps"},
        {ControlWindow::transposeCaption(0), "Transposition : 0 half steps"},
        {ControlWindow::transposeCaption(-1), "Transposition : -1 half step"},
        {ControlWindow::transposeCaption(12), "Transposition : +12 half steps"},
        {ControlWindow::volumeCaption(5), "Volume : +5"},
        {ControlWindow::volumeCaption(0), "Volume : 0"},
        {ControlWindow::volumeCaption(-3), "Volume : -3"},
        {ControlWindow::tempoCaption(100), "Tempo : 100%"},
    };
    for (const auto &caption : cases)
        EXPECT_STREQ(caption.text.getValueSafe(), caption.expected);
}

// A control window as the host shows it, 350 x 200, with the live values at their defaults and
// the keys' outside actions recorded.
struct ControlWindowTest : ToolkitTest {
    // Each entry holds the folder number and the showErrors flag that the window passed on.
    std::vector<std::pair<int, bool>> quickMoves;
    // Both power commands write to one list, so a test also sees the order in which they ran.
    std::vector<std::string> powerCommands;
    // Declared last and therefore destroyed first, while the lists that the window's actions write
    // to still exist. As a pointer it also lets a test close the window early with reset().
    std::unique_ptr<ControlWindow> window;

    void SetUp() override {
        ToolkitTest::SetUp();
        // These outlive a test, so whatever the previous one left has to be replaced before the
        // window is built and reads them.
        liveTempoPercent = 100;
        liveVolumeOffset = 0;
        liveTransposeOffset = 0;
        ControlWindowActions actions;
        actions.quickMove = [this](int folder, bool showErrors) {
            quickMoves.push_back({folder, showErrors});
        };
        actions.superscanPowerOn = [this] { powerCommands.push_back("superscan"); };
        actions.pianoPowerOn = [this] { powerCommands.push_back("piano"); };
        window = std::make_unique<ControlWindow>(actions);
        // A Rect holds the left, top, right and bottom edges, not a width and height; here both
        // readings agree because the corner is at 0, 0.
        window->resize({0, 0, 350, 200});
        window->init(&container);
        // Handles whatever creating the window has queued, so that a test's later events are not
        // mixed with it.
        platform::processPendingEvents();
    }
    platform::Window &os() { return *window->getOsWindow(); }
    void type(const char *text) { platform::simulateText(os(), text); }
    std::string caption(TextBar &bar) { return bar.getName(); }
};

TEST_F(ControlWindowTest, LayoutFollowsTheClientArea) {
    EXPECT_EQ(window->getPreference(SizePreference::suggestedWidth), 350);
    EXPECT_EQ(window->getPreference(SizePreference::minimumHeight), 150);
    EXPECT_EQ(window->getPreference(SizePreference::maximumWidth), -1);
    // The second size is one pixel above the minimum height and odd, which pins the rounding: 151
    // / 2 is 75, so the volume caption lies at 55..75 and its slider at 80..95.
    const struct { int width, height; } sizes[] = {{350, 200}, {240, 151}};
    for (const auto &size : sizes) {
        window->resize({0, 0, size.width, size.height});
        int w = size.width, h = size.height;
        // The caption spans the full width between the margins, so both range labels lie over its
        // ends in the same row.
        EXPECT_EQ(window->tempoCaptionBar().getWindowRect(), (Rect{10, 10, w - 10, 30}));
        EXPECT_EQ(window->tempoMinimumLabel().getWindowRect(), (Rect{10, 10, 60, 30}));
        EXPECT_EQ(window->tempoMaximumLabel().getWindowRect(), (Rect{w - 60, 10, w - 10, 30}));
        EXPECT_EQ(window->tempoSliderWnd().getWindowRect(), (Rect{10, 35, w - 10, 50}));
        EXPECT_EQ(window->volumeCaptionBar().getWindowRect(), (Rect{10, h / 2 - 20, w - 10, h / 2}));
        EXPECT_EQ(window->volumeSliderWnd().getWindowRect(), (Rect{10, h / 2 + 5, w - 10, h / 2 + 20}));
        EXPECT_EQ(window->transposeCaptionBar().getWindowRect(), (Rect{10, h - 50, w, h - 30}));
        EXPECT_EQ(window->transposeSliderWnd().getWindowRect(), (Rect{10, h - 25, w - 10, h - 10}));
    }
}

TEST_F(ControlWindowTest, StartsWithTheDefaultRangeAndLiveValues) {
    EXPECT_EQ(caption(window->tempoCaptionBar()), "Tempo : 100%");
    EXPECT_EQ(caption(window->tempoMinimumLabel()), "10%");
    EXPECT_EQ(caption(window->tempoMaximumLabel()), "200%");
    EXPECT_EQ(caption(window->volumeCaptionBar()), "Volume : 0");
    EXPECT_EQ(caption(window->transposeCaptionBar()), "Transposition : 0 half steps");
    // The middle position stands for 100 %, although the arithmetic middle of 10..200 would be
    // 105.
    EXPECT_EQ(window->tempoSliderWnd().getPosition(), 32768);
    EXPECT_EQ(window->transposeSliderWnd().getPosition(), 32768);
    EXPECT_STREQ(window->tempoSliderWnd().getTip(), "Adjusts the Pianocorder playback tempo");
    EXPECT_EQ(window->volumeSliderWnd().getNotifyId(), ControlWindow::VOLUME_SLIDER_ID);
    // The window shows its own background behind the children.
    platform::Colour background = skin::colour("studio.window.background");
    // The children start at x = 10, so x = 3 lies in the left margin where only the window itself
    // paints.
    EXPECT_EQ(os().grab().pixel(3, 100), background);
}

// Start values, the typed characters and the expected result. All three values are compared after
// the keys, so a key that also disturbs another value fails its case.
struct KeyCase {
    const char *typed;
    int startTempo, startVolume, startTranspose;
    int tempo, volume, transpose;
    const char *caption; // the caption the key changed
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class ControlKeys : public ControlWindowTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ControlKeys, CharactersStepTheValues) {
    const KeyCase &c = GetParam();
    // The values are written straight into the atomics, so the captions still show the defaults
    // from SetUp. A key pressed at a limit must therefore refresh its caption even though the
    // value stays: starting at 200, "m" has to turn "Tempo : 100%" into "Tempo : 200%".
    liveTempoPercent = c.startTempo;
    liveVolumeOffset = c.startVolume;
    liveTransposeOffset = c.startTranspose;
    type(c.typed);
    EXPECT_EQ(liveTempoPercent, c.tempo);
    EXPECT_EQ(liveVolumeOffset, c.volume);
    EXPECT_EQ(liveTransposeOffset, c.transpose);
    std::vector<std::string> captions = {caption(window->tempoCaptionBar()),
                                         caption(window->volumeCaptionBar()),
                                         caption(window->transposeCaptionBar())};
    // A case names the expected text but not its bar, so any of the three captions may match.
    EXPECT_NE(std::find(captions.begin(), captions.end(), c.caption), captions.end()) << c.caption;
}

// Upper and lower case step alike: "nN" takes 12 to 11 and then 10. A second key past a limit
// changes nothing: ",," goes from -31 to -32 and stays there. Both "`" and "~" put all three
// values back to their defaults.
INSTANTIATE_TEST_SUITE_P(Keys, ControlKeys,
                         testing::Values(KeyCase{"m", 100, 0, 0, 101, 0, 0, "Tempo : 101%"},
                                         KeyCase{"M", 199, 0, 0, 200, 0, 0, "Tempo : 200%"},
                                         KeyCase{"m", 200, 0, 0, 200, 0, 0, "Tempo : 200%"}, // at the maximum
                                         KeyCase{"nN", 12, 0, 0, 10, 0, 0, "Tempo : 10%"},
                                         KeyCase{"n", 10, 0, 0, 10, 0, 0, "Tempo : 10%"}, // at the minimum
                                         KeyCase{".", 100, 31, 0, 100, 32, 0, "Volume : +32"},
                                         KeyCase{".", 100, 32, 0, 100, 32, 0, "Volume : +32"}, // at +32
                                         KeyCase{",,", 100, -31, 0, 100, -32, 0, "Volume : -32"},
                                         KeyCase{">", 100, 0, 0, 100, 0, 1, "Transposition : +1 half step"},
                                         KeyCase{"<<", 100, 0, -11, 100, 0, -12,
                                                 "Transposition : -12 half steps"},
                                         KeyCase{"`", 150, 7, -3, 100, 0, 0, "Transposition : 0 half steps"},
                                         KeyCase{"~", 50, -7, 3, 100, 0, 0, "Volume : 0"}));

TEST_F(ControlWindowTest, FunctionKeysRunQuickMoveAndThePowerCommands) {
    // F1 to F4 pass their own number as the folder, F11 and F12 run the power commands. F5 comes
    // last and must leave no entry in either list.
    for (Key key : {Key::f1, Key::f2, Key::f3, Key::f4, Key::f11, Key::f12, Key::f5})
        platform::simulateKey(os(), key);
    EXPECT_EQ(quickMoves, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}, {4, true}}));
    EXPECT_EQ(powerCommands, (std::vector<std::string>{"superscan", "piano"}));
}

// With the focus in a slider the keys arrive at the slider's own system window. It has to hand
// them to the control window, or the shortcuts would stop working once a slider was clicked.
TEST_F(ControlWindowTest, KeysTypedIntoASliderReachTheWindow) {
    platform::Window &slider = *window->volumeSliderWnd().getOsWindow();
    platform::simulateText(slider, "..m");
    platform::simulateKey(slider, Key::f2);
    EXPECT_EQ(liveVolumeOffset, 2);
    EXPECT_EQ(liveTempoPercent, 101);
    EXPECT_EQ(quickMoves, (std::vector<std::pair<int, bool>>{{2, true}}));
}

TEST_F(ControlWindowTest, TempoRangeMessageRewritesLabelsAndPositions) {
    liveTempoPercent = 65;
    // The converter reaches the window through its own link, as it does when a song opens.
    std::thread converter([] {
        EXPECT_TRUE(currentControlWindow.with([](ControlWindowLink &link) {
            // The first parameter packs the range into one number, the minimum above bit 16 and
            // the maximum in the low 16 bits: 50 and 80 give 50 * 65536 + 80 = 3276880.
            link.postMessage(CONTROL_WINDOW_TEMPO_RANGE_MESSAGE, (intptr_t{50} << 16) | 80, 0);
        }));
    });
    // The thread only posts the message. Joining it first makes sure the message is queued before
    // the next line handles it on the window thread.
    converter.join();
    platform::processPendingEvents();
    EXPECT_EQ(window->getTempoMin(), 50);
    EXPECT_EQ(window->getTempoMax(), 80);
    // The maximum of 80 is below 100, so the window takes the midpoint of 50 and 80.
    EXPECT_EQ(window->getTempoMid(), 65);
    EXPECT_EQ(caption(window->tempoMinimumLabel()), "50%");
    EXPECT_EQ(caption(window->tempoMaximumLabel()), "80%");
    EXPECT_EQ(window->tempoSliderWnd().getPosition(), 32768); // the middle stands for 65 %
    EXPECT_EQ(caption(window->tempoCaptionBar()), "Tempo : 65%");
    type("m");
    EXPECT_EQ(liveTempoPercent, 66);
}

// A window opened while a song plays has missed the song's message: it starts with the range the
// converter keeps.
TEST_F(ControlWindowTest, AWindowOpenedDuringASongShowsTheSongsRange) {
    // The kept range uses the same packing as the message, with the minimum in the upper half.
    currentTempoRange = (97 << 16) | 111;
    liveTempoPercent = 104;
    ControlWindow opened(ControlWindowActions{});
    opened.resize({0, 0, 350, 200});
    opened.init(&container);
    // Cleared before the checks, so that later tests start without a song's range. The window has
    // to have taken its own copy by now, since the checks below still expect 97 and 111.
    currentTempoRange = 0;
    EXPECT_EQ(opened.getTempoMin(), 97);
    EXPECT_EQ(opened.getTempoMax(), 111);
    EXPECT_EQ(caption(opened.tempoMinimumLabel()), "97%");
    EXPECT_EQ(caption(opened.tempoMaximumLabel()), "111%");
    // The range contains 100, so 100 is the middle here and not the midpoint 104.
    EXPECT_EQ(opened.tempoSliderWnd().getPosition(), ControlWindow::tempoToPosition(104, 97, 100, 111));
    // Ten steps from 104 would give 114; the window has to stop at 111.
    platform::simulateText(*opened.getOsWindow(), "mmmmmmmmmm");
    EXPECT_EQ(liveTempoPercent, 111); // the song's maximum
}

// The host's keys step the values through the live adjustments service: while the window is open
// its tempo range holds and its captions follow, as for its own keys.
TEST_F(ControlWindowTest, LiveAdjustmentsServiceStepsThroughTheOpenWindow) {
    window->setTempoRange(50, 80);
    liveTempoPercent = 79;
    LiveAdjustmentsService service;
    std::thread keys([&service] {
        // Each call returns the new value on the calling thread, before the window thread has
        // handled any event. The captions are checked only after the join and the event loop.
        EXPECT_EQ(service.changeTempo(+1), 80);
        EXPECT_EQ(service.changeTempo(+1), 80); // the song's maximum, not 200
        EXPECT_EQ(service.changeVolume(-2), -2);
    });
    keys.join();
    platform::processPendingEvents();
    EXPECT_EQ(caption(window->tempoCaptionBar()), "Tempo : 80%");
    EXPECT_EQ(caption(window->volumeCaptionBar()), "Volume : -2");
    // Called on the window thread, the reset must show in the captions right away: no events are
    // processed before the checks.
    service.reset();
    EXPECT_EQ(caption(window->tempoCaptionBar()), "Tempo : 100%");
    EXPECT_EQ(caption(window->volumeCaptionBar()), "Volume : 0");
    // Without a window the steps use the whole range.
    window.reset();
    // The range 50..80 went with the window, so 199 + 5 is held at 200 instead of 80.
    liveTempoPercent = 199;
    EXPECT_EQ(service.changeTempo(+5), 200);
}

TEST_F(ControlWindowTest, DraggingASliderSetsTheLiveValueAndCaption) {
    SliderWnd &volume = window->volumeSliderWnd();
    platform::Window &slider = *volume.getOsWindow();
    // The slider is 330 pixels wide, so its positions end at x = 329. Once pressed, it has to
    // follow the pointer beyond both ends, with 400 and -50 held at the values +32 and -32.
    platform::simulatePointerPress(slider, {330, 7});
    platform::simulatePointerMove(slider, {400, 7});
    EXPECT_EQ(liveVolumeOffset, 32);
    EXPECT_EQ(caption(window->volumeCaptionBar()), "Volume : +32");
    platform::simulatePointerMove(slider, {-50, 7});
    platform::simulatePointerRelease(slider, {-50, 7});
    EXPECT_EQ(liveVolumeOffset, -32);
    EXPECT_EQ(caption(window->volumeCaptionBar()), "Volume : -32");
    platform::Window &transpose = *window->transposeSliderWnd().getOsWindow();
    // A press away from the thumb moves it there without any drag.
    platform::simulatePointerPress(transpose, {2000, 7});
    platform::simulatePointerRelease(transpose, {2000, 7});
    EXPECT_EQ(liveTransposeOffset, 12);
    EXPECT_EQ(caption(window->transposeCaptionBar()), "Transposition : +12 half steps");
}

// Each slider with the live value it sets and that value's range.
struct SliderCase {
    const char *name;
    // A pointer to the accessor, not to a slider, so that the table can be constant and serve the
    // window of each test.
    SliderWnd &(ControlWindow::*slider)();
    std::atomic<int32_t> *live;
    int min, max;
};

const SliderCase sliderCases[] = {
    {"tempo", &ControlWindow::tempoSliderWnd, &liveTempoPercent, 10, 200},
    {"volume", &ControlWindow::volumeSliderWnd, &liveVolumeOffset, -32, 32},
    {"transposition", &ControlWindow::transposeSliderWnd, &liveTransposeOffset, -12, 12},
};

// Sets every value of each slider's range in turn and runs gesture on the slider's thumb (its
// window and the thumb's middle); the live value must come back unchanged.
template <class Gesture> void expectEveryValueKept(ControlWindowTest &test, Gesture gesture) {
    for (const SliderCase &c : sliderCases) {
        SliderWnd &slider = (test.window.get()->*c.slider)();
        for (int value = c.min; value <= c.max; value++) {
            *c.live = value;
            // A write to the atomic does not move the thumb. Setting the range makes the window
            // read the live values again, which the volume and transposition cases rely on too.
            test.window->setTempoRange(10, 200); // shows the live values
            int32_t position = slider.getPosition();
            platform::Rect thumb = slider.getThumbRect();
            gesture(*slider.getOsWindow(), platform::Point{(thumb.left + thumb.right) / 2, 7});
            EXPECT_EQ(c.live->load(), value) << c.name;
            // The position is compared as well as the value, since several positions read as the
            // same value and a thumb that had shifted slightly would otherwise go unnoticed.
            EXPECT_EQ(slider.getPosition(), position) << c.name << " " << value;
        }
    }
}

// A click without movement must not compute the value anew from the thumb's position. A volume of
// -31 shows at 1024, which reads back as -30, so each click would shift it by one step.
TEST_F(ControlWindowTest, APlainClickOnAThumbKeepsTheValue) {
    expectEveryValueKept(*this, [](platform::Window &slider, platform::Point thumb) {
        platform::simulatePointerMove(slider, thumb);
        platform::simulatePointerPress(slider, thumb);
        platform::simulatePointerRelease(slider, thumb);
    });
}

TEST_F(ControlWindowTest, ACancelledDragPutsBackTheValue) {
    for (bool byEscape : {true, false})
        expectEveryValueKept(*this, [byEscape](platform::Window &slider, platform::Point thumb) {
            // The left button is not released here: Escape or the right button has to end the drag
            // by itself and restore both value and position, because the next value's gesture
            // begins with a new press.
            platform::simulatePointerPress(slider, thumb);
            platform::simulatePointerMove(slider, {thumb.x + 37, thumb.y});
            if (byEscape)
                platform::simulateKey(slider, Key::escape, "\x1b");
            else
                platform::simulatePointerPress(slider, {thumb.x + 37, thumb.y},
                                               platform::PointerButton::right);
        });
    // A drag that ends at another place sets the value of that place.
    liveVolumeOffset = -31;
    window->setTempoRange(10, 200);
    platform::Window &volume = *window->volumeSliderWnd().getOsWindow();
    platform::Rect thumb = window->volumeSliderWnd().getThumbRect();
    // The thumb is gripped 2 pixels inside its left edge and pulled 198 pixels to the right. From
    // near the left end that is more than half of the 330 pixel slider, so the volume ends above
    // 0.
    platform::simulatePointerPress(volume, {thumb.left + 2, 7});
    platform::simulatePointerMove(volume, {thumb.left + 200, 7});
    platform::simulatePointerRelease(volume, {thumb.left + 200, 7});
    // The expected value is taken from the slider's final position, which keeps the test
    // independent of the thumb's width.
    EXPECT_EQ(liveVolumeOffset, ControlWindow::positionToVolume(window->volumeSliderWnd().getPosition()));
    EXPECT_GT(liveVolumeOffset, 0);
}

TEST_F(ControlWindowTest, AdjustmentsFromAnotherThreadShowOnTheWindowThread) {
    std::thread remote([this] {
        window->changeVolume(+3);
        window->changeTranspose(-1);
    });
    remote.join();
    // The live values have to be right before any event is handled; the captions and the slider
    // are checked only after the loop has run.
    EXPECT_EQ(liveVolumeOffset, 3);
    EXPECT_EQ(liveTransposeOffset, -1);
    platform::processPendingEvents();
    EXPECT_EQ(caption(window->volumeCaptionBar()), "Volume : +3");
    EXPECT_EQ(caption(window->transposeCaptionBar()), "Transposition : -1 half step");
    EXPECT_EQ(window->volumeSliderWnd().getPosition(), ControlWindow::volumeToPosition(3));
}

TEST_F(ControlWindowTest, ProcessWidePointerNamesTheLiveWindow) {
    EXPECT_TRUE(ControlWindow::instance.names(window.get()));
    // Destroying the window has to clear the pointer, so that other threads no longer find it.
    window.reset();
    EXPECT_FALSE(ControlWindow::instance.isSet());
}

TEST_F(ToolkitTest, PlaylistServiceIsTakenAndGivenBack) {
    int made = 0;
    HostServiceFactory playlists(
        fourcc("plst"), HOST_PLAYLISTS_SERVICE_GUID,
        [](void *context) -> Dispatchable * {
            // The context is the address of made, passed as the factory's last argument, so the
            // counter shows how many instances were handed out.
            ++*static_cast<int *>(context);
            return new NotificationRecorder;
        },
        [](Dispatchable *instance, void *) { delete static_cast<NotificationRecorder *>(instance); }, &made);
    host.addHostService(&playlists);
    auto window = std::make_unique<ControlWindow>(ControlWindowActions{});
    // The window takes the service in its constructor: it is neither sized nor initialised in this
    // test.
    ASSERT_NE(window->getPlaylists(), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(host.claimed.size(), 1u);
    window.reset();
    // The window must give the service back when it is destroyed, leaving nothing claimed from the
    // host.
    EXPECT_EQ(playlists.released, 1);
    EXPECT_TRUE(host.claimed.empty());
}

TEST_F(ToolkitTest, WithoutAPlaylistServiceTheWindowStillWorks) {
    ControlWindow window(ControlWindowActions{});
    // A missing service leaves a null pointer and is no error, so code that uses the playlists has
    // to check for it.
    EXPECT_EQ(window.getPlaylists(), nullptr);
}

} // namespace
