// The Lyra remote fed with reports through the virtual HID backend: what each key does, the
// reports that are ignored, the quit key, no receiver, and a receiver unplugged and plugged in.
#include "klavex/accessories/remote/lyra_keys.h"
#include "klavex/accessories/remote/lyra_reader.h"

#include "klavex/accessories/control/control_window.h"
#include "klavex/playback/converter/display_links.h"
#include "klavex/settings/settings.h"
#include "platform/window/event_loop.h"
#include "platform/window/window.h"
#include "runtime/dispatchcall.h"
#include "tests/support/fake_host.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The fake core with a status to choose.
class StatusCore : public support::FakeCore {
  public:
    // Answers the status itself and passes the rest to the base class, which records buttons and
    // seeks for the tests to compare.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        if (message == CoreCode::getStatus) {
            dispatchResult<int32_t>(result, status.load());
            return 1;
        }
        return FakeCore::dispatch(message, result, arguments, argumentCount);
    }
    // Atomic so that a question from another thread can read it while the test sets it.
    std::atomic<int32_t> status{1};
};

// A file that does not exist reads as an empty string, so comparing the box log with "" also
// covers the case where no log was written.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A key report as the receiver sends it: the code's low byte is byte 5 less byte 3.
std::string keyReport(int32_t code) {
    int low = code & 0xFF;
    // Adding 0x10 to a low byte of 0xF0 or more would pass 0xFF and print three digits, so those
    // codes use offset 0. Code 0x0B0F gets offset 0x10 and becomes "00 04 00 10 0B 1F".
    int offset = low < 0xF0 ? 0x10 : 0;
    char line[64];
    std::snprintf(line, sizeof line, "00 04 00 %02X %02X %02X\n", offset, (code >> 8) & 0xFF, low + offset);
    return line;
}

// Waits (in real time, generously), handling window events meanwhile; false when it never holds.
template <class Condition> bool eventually(Condition condition) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        // Requests posted to a window are delivered here, on the test's thread. A plain sleep
        // would leave them waiting, and a condition that depends on them would not come true.
        platform::processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class LyraRemoteTest : public ::testing::Test {
  public: // the case tables reach the fixture through a reference
    void SetUp() override {
        // The feed file has to exist before a reader starts: a device whose feed cannot be opened
        // does not start.
        feed = folder.writeText("feed.txt", "");
        boxLog = folder.path("boxes.log");
        setenv("STUDIO_HID", "virtual", 1);
        // Each entry is vendor, product and report length. The first has another vendor, the
        // second has reports of 8 bytes, and the third matches, so the reader has to look past the
        // first two.
        setenv("STUDIO_HID_DEVICES", "1234:3008:6;069b:3008:8;069b:3008:6", 1);
        setenv("STUDIO_HID_FEED", feed.c_str(), 1);
        setenv("STUDIO_MESSAGEBOX_LOG", boxLog.c_str(), 1);
        host.install();
        host.addHostService(&coreFactory);
        // These values are shared by the whole process, so what an earlier test left in them has
        // to be cleared.
        liveTempoPercent = 100;
        liveVolumeOffset = 0;
        liveTransposeOffset = 0;
        remoteInfoRequest = false;
        remoteUserTextRequest = false;
    }
    // The reader goes first, while the window its keys act on still exists. The variables are
    // cleared once nothing uses them any more.
    void TearDown() override {
        reader.reset();
        window.reset();
        for (const char *name :
             {"STUDIO_HID", "STUDIO_HID_DEVICES", "STUDIO_HID_FEED", "STUDIO_MESSAGEBOX_LOG"})
            unsetenv(name);
    }

    void openControlWindow() {
        ControlWindowActions actions;
        // Records the request instead of moving a file, so the tests can compare the folder number
        // and the error flag.
        actions.quickMove = [this](int folderNumber, bool showErrors) {
            quickMoves.push_back({folderNumber, showErrors});
        };
        // An `ASSERT` in a helper leaves the helper and not the test, so a failure here is
        // recorded while the test goes on.
        window = std::make_unique<ControlWindow>(actions);
        // The remote reaches the window once the host has attached it.
        ASSERT_EQ(window->init(&container), 1);
    }
    void startReader() {
        // The new reader is built before the assignment destroys an old one, so a test that starts
        // again first stops or resets the old reader.
        reader = std::make_unique<LyraReader>();
        ASSERT_TRUE(reader->start());
    }
    // The stream is closed at the end of the statement, so the lines are in the file when this
    // returns. If the feed was removed, this creates it again, which the unplugging test uses to
    // plug the receiver back in.
    void append(const std::string &lines) { std::ofstream(feed, std::ios::app) << lines; }
    // Sends the keys and then the info key, and waits until the reader has acted on all of them.
    void press(const std::vector<int32_t> &codes, const std::string &rawLines = "") {
        std::string lines = rawLines;
        for (int32_t code : codes)
            lines += keyReport(code);
        // The info key serves as an end mark. Reports are handled in the order of the feed, so
        // once its flag is up, the keys before it have been acted on.
        append(lines + keyReport(LyraKey::info));
        ASSERT_TRUE(eventually([] { return remoteInfoRequest.load(); }));
        // Cleared so that the next call waits for its own info key and does not return on this
        // one.
        remoteInfoRequest = false;
    }
    // Returns a copy made under the core's lock, because the reader may be adding a button at the
    // same time.
    std::vector<int32_t> buttons() {
        std::lock_guard<std::mutex> guard(core.lock);
        return core.buttons;
    }
    std::vector<int32_t> seeks() {
        std::lock_guard<std::mutex> guard(core.lock);
        return core.seeks;
    }
    void clearCore() {
        std::lock_guard<std::mutex> guard(core.lock);
        core.buttons.clear();
        core.seeks.clear();
    }

    support::TemporaryFolder folder{"lyra"};
    std::string feed, boxLog;
    support::FakeHost host;
    StatusCore core;
    support::FakeCoreFactory coreFactory{core};
    platform::Window container{{nullptr, "container", "Lyra test", {0, 0, 350, 200}}};
    std::unique_ptr<ControlWindow> window;
    std::vector<std::pair<int, bool>> quickMoves;
    // Declared last and so destroyed first, before the window, the core and the host that its keys
    // reach.
    std::unique_ptr<LyraReader> reader;
};

TEST(LyraKeyCode, OnlySixByteReportsBeginningZeroFourCarryAKey) {
    // The low byte is 0x1F - 0x10 = 0x0F and the high byte is 0x0B, which gives 0x0B0F. Byte 2,
    // here 0x55, plays no part.
    const uint8_t key[] = {0, 4, 0x55, 0x10, 0x0B, 0x1F};
    const uint8_t wrongSecond[] = {0, 3, 0, 0, 0x0B, 0x0F};
    const uint8_t wrongFirst[] = {1, 4, 0, 0, 0x0B, 0x0F};
    EXPECT_EQ(lyraKeyCode(key, 6), 0x0B0F);
    EXPECT_EQ(lyraKeyCode(key, 5), -1);
    // The array holds six bytes, so a length of 7 has to be refused without reading a seventh.
    EXPECT_EQ(lyraKeyCode(key, 7), -1);
    EXPECT_EQ(lyraKeyCode(wrongSecond, 6), -1);
    EXPECT_EQ(lyraKeyCode(wrongFirst, 6), -1);
}

TEST_F(LyraRemoteTest, TransportKeysActOnThePlaybackCore) {
    // Buttons are 0 previous, 1 play, 2 pause, 3 stop and 4 next. A number key sets a prefix that
    // repeats next and previous while stopped; while playing one press is sent. For seeks it
    // multiplies a step of 5000 from position 1234: 5 forward gives 26234, and 10 back gives
    // -48766, which reaches the core without being held at 0.
    struct Case {
        const char *name;
        std::vector<int32_t> keys;
        bool playing;
        bool controlWindow;
        std::vector<int32_t> buttons;
        std::vector<int32_t> seeks;
    } cases[] = {
        {"play/stop while playing", {LyraKey::playOrStop}, true, false, {3}, {}},
        {"play/stop while stopped", {LyraKey::playOrStop}, false, false, {1}, {}},
        {"play, pause, stop", {LyraKey::play, LyraKey::pause, LyraKey::stop}, true, false, {1, 2, 3}, {}},
        {"3 then next while stopped", {LyraKey::NUMBER_KEYS[2], LyraKey::next}, false, true, {4, 4, 4}, {}},
        {"3 then next while playing", {LyraKey::NUMBER_KEYS[2], LyraKey::next}, true, true, {4}, {}},
        {"2 then previous while stopped",
         {LyraKey::NUMBER_KEYS[1], LyraKey::previous},
         false,
         true,
         {0, 0},
         {}},
        {"5 then seek forward",
         {LyraKey::NUMBER_KEYS[4], LyraKey::seekForward},
         true,
         true,
         {},
         {1234 + 25000}},
        {"10 then seek back", {LyraKey::NUMBER_KEYS[9], LyraKey::seekBack}, true, true, {}, {1234 - 50000}},
        {"seek back by default", {LyraKey::seekBack}, true, false, {}, {1234 - 5000}},
        // Without a control window the number keys do nothing: the prefix stays 1.
        {"3 then next without a window", {LyraKey::NUMBER_KEYS[2], LyraKey::next}, false, false, {4}, {}},
        {"an unknown key", {0x1234}, true, true, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The window is opened before the reader starts, so it is there for the first key; the
        // number keys need it to set the prefix.
        if (c.controlWindow)
            openControlWindow();
        core.status = c.playing ? 1 : 0;
        startReader(); // a fresh reader: the prefix starts at 1
        press(c.keys);
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_EQ(seeks(), c.seeks);
        // The reader is taken down before the window, as in `TearDown`, and the recorded buttons
        // are cleared so that the next case counts its own.
        reader.reset();
        window.reset();
        clearCore();
    }
}

TEST_F(LyraRemoteTest, ReportsOfAnotherShapeAreIgnored) {
    startReader();
    // The info key that `press` adds follows these lines, so the test also shows that the reader
    // carries on after a bad report or text that is not hex.
    press({}, "00 03 00 10 0B 1F\n"    // byte 1 is not 4
              "01 04 00 10 0B 1F\n"    // byte 0 is not 0
              "00 04 00 10 0B\n"       // five bytes
              "00 04 00 10 0B 1F 00\n" // seven bytes
              "not hex\n");
    EXPECT_TRUE(buttons().empty());
}

TEST_F(LyraRemoteTest, ControlWindowKeysChangeTheLiveAdjustments) {
    // The prefix multiplies tempo and volume steps but not transpose, and it stays in force for
    // later keys: 3 and two volume keys give 3 + 3 = 6. Volume stops at 32, so 10 and four volume
    // keys give 32 instead of 40.
    struct Case {
        const char *name;
        std::vector<int32_t> keys;
        int tempo, volume, transpose;
    } cases[] = {
        {"4 then tempo up", {LyraKey::NUMBER_KEYS[3], LyraKey::tempoUp}, 104, 0, 0},
        {"2 then tempo down", {LyraKey::NUMBER_KEYS[1], LyraKey::tempoDown}, 98, 0, 0},
        {"3 then volume up twice",
         {LyraKey::NUMBER_KEYS[2], LyraKey::volumeUp, LyraKey::volumeUp},
         100,
         6,
         0},
        {"volume down", {LyraKey::volumeDown}, 100, -1, 0},
        {"5 then transpose up: one step", {LyraKey::NUMBER_KEYS[4], LyraKey::transposeUp}, 100, 0, 1},
        {"transpose down", {LyraKey::transposeDown}, 100, 0, -1},
        {"changes, then reset",
         {LyraKey::tempoUp, LyraKey::volumeUp, LyraKey::transposeUp, LyraKey::reset},
         100,
         0,
         0},
        {"10 then volume up four times: held at +32",
         {LyraKey::NUMBER_KEYS[9], LyraKey::volumeUp, LyraKey::volumeUp, LyraKey::volumeUp,
          LyraKey::volumeUp},
         100,
         32,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from neutral values, because the live adjustments outlast the reader
        // and the window.
        liveTempoPercent = 100;
        liveVolumeOffset = 0;
        liveTransposeOffset = 0;
        openControlWindow();
        startReader();
        press(c.keys);
        EXPECT_EQ(liveTempoPercent.load(), c.tempo);
        EXPECT_EQ(liveVolumeOffset.load(), c.volume);
        EXPECT_EQ(liveTransposeOffset.load(), c.transpose);
        reader.reset();
        window.reset();
    }

    // Without the window the same keys change nothing.
    liveVolumeOffset = 0;
    // The last case ended with tempo 100, transpose 0 and volume 32, so volume is the one value
    // that had to be put back before this check.
    startReader();
    press({LyraKey::tempoUp, LyraKey::volumeUp, LyraKey::transposeUp});
    EXPECT_EQ(liveTempoPercent.load(), 100);
    EXPECT_EQ(liveVolumeOffset.load(), 0);
    EXPECT_EQ(liveTransposeOffset.load(), 0);
}

TEST_F(LyraRemoteTest, QuickMoveKeysMoveWithoutErrorBoxes) {
    startReader();
    // No control window is open yet, so the key has nowhere to go and no move is recorded.
    press({LyraKey::QUICKMOVE_KEYS[0]});
    EXPECT_TRUE(quickMoves.empty());
    // The reader is already running when the window opens. The keys below have to reach it all the
    // same, so the window is looked up when a key arrives and not when the reader starts.
    openControlWindow();
    press({LyraKey::QUICKMOVE_KEYS[0], LyraKey::QUICKMOVE_KEYS[1], LyraKey::QUICKMOVE_KEYS[2],
           LyraKey::QUICKMOVE_KEYS[3]});
    // Key index 0 stands for folder 1, and so on up to folder 4. The flag is false because a move
    // asked for from the remote shows no error boxes.
    EXPECT_EQ(quickMoves,
              (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}, {4, false}}));
}

TEST_F(LyraRemoteTest, OptionKeysToggleTheHostsShuffleAndRepeatAndDisplayKeysRaiseRequests) {
    // The keys change the host's own configuration item, where the options are texts "0" and "1".
    // Repeat starts at "1" and Shuffle is absent, so one press each covers both directions.
    support::HostItem *options = host.item(HOST_PLAYLIST_CFGITEM_GUID);
    options->values["Repeat"] = "1";
    startReader();
    press({LyraKey::shuffle, LyraKey::repeat});
    EXPECT_EQ(options->values["Shuffle"], "1"); // absent counts as 0
    EXPECT_EQ(options->values["Repeat"], "0");
    press({LyraKey::shuffle});
    EXPECT_EQ(options->values["Shuffle"], "0");

    EXPECT_FALSE(remoteUserTextRequest);
    // The key raises a flag for the display to pick up. Nothing here consumes it, so it is still
    // set after `press` returns, unlike the info flag, which `press` clears itself.
    press({LyraKey::userText});
    EXPECT_TRUE(remoteUserTextRequest);
}

// Records close requests.
struct ClosingWindow : platform::WindowProcedure {
    // Counts the request without closing the window, so a second one would show up in the count.
    void windowEvent(platform::Window &, const platform::WindowEvent &event) override {
        if (event.type == platform::WindowEventType::closeRequest)
            closeRequests++;
    }
    std::atomic<int> closeRequests{0};
};

TEST_F(LyraRemoteTest, TheQuitKeyStopsPlaybackThenClosesTheHostWindow) {
    startReader();
    // No host window: the key stops playback and nothing else happens.
    press({LyraKey::quit});
    EXPECT_EQ(buttons(), std::vector<int32_t>{3});
    platform::processPendingEvents(); // the close request finds no window now

    // Each procedure is declared before its window, so it is still there while the window that
    // points to it is destroyed.
    ClosingWindow procedure;
    platform::Window other({nullptr, "OTHER", "other", {0, 0, 50, 50}}, &procedure);
    ClosingWindow hostProcedure;
    // The host window is recognised by its class. The other window was opened earlier and must get
    // no request, which shows that the key does not simply close the first window it finds.
    platform::Window hostWindow({nullptr, HOST_WINDOW_CLASS, "studio", {0, 0, 50, 50}}, &hostProcedure);
    clearCore();
    press({LyraKey::quit});
    EXPECT_EQ(buttons(), std::vector<int32_t>{3});
    // The stop button is there as soon as `press` returns, but the close request travels as a
    // window event, so it is waited for while events are handled.
    ASSERT_TRUE(eventually([&] { return hostProcedure.closeRequests.load() == 1; }));
    EXPECT_EQ(procedure.closeRequests, 0);
}

TEST_F(LyraRemoteTest, WithoutAMatchingReceiverNothingStarts) {
    // In the second case each device differs from the receiver in one field, so all three fields
    // have to be compared. In the last the device matches but its feed file does not exist.
    const struct {
        const char *devices;
        bool feed;
    } cases[] = {
        {"", true},
        {"069b:3009:6;069c:3008:6;069b:3008:5", true}, // product, vendor, report length
        {"069b:3008:6", false},                        // present but it cannot be opened
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.devices);
        setenv("STUDIO_HID_DEVICES", c.devices, 1);
        setenv("STUDIO_HID_FEED", c.feed ? feed.c_str() : folder.path("missing").c_str(), 1);
        // A local reader, so each case starts with a new one that is destroyed before the
        // variables change again.
        LyraReader quiet;
        EXPECT_FALSE(quiet.start());
        EXPECT_FALSE(quiet.hasDevice());
        EXPECT_FALSE(quiet.isReading());
    }
    // Not finding a receiver, or failing to open it, is silent at the start; the error box belongs
    // to a receiver lost while it was being read.
    EXPECT_EQ(readFile(boxLog), "");
}

TEST_F(LyraRemoteTest, AnUnpluggedReceiverIsReportedOnceAndStaysDeadUntilStartedAgain) {
    // Reports waiting before the start are dropped.
    append(keyReport(LyraKey::play));
    // Had the waiting report been read, the buttons below would be 1 and 2 and not just 2.
    startReader();
    press({LyraKey::pause});
    EXPECT_EQ(buttons(), std::vector<int32_t>{2});

    // Deleting the feed file stands for pulling out the receiver: the next read fails.
    std::filesystem::remove(feed);
    ASSERT_TRUE(eventually([&] { return !reader->isReading(); }));
    EXPECT_EQ(readFile(boxLog), "Error\tUnable to access Lyra remote!\n");
    // After the loss the reader has stopped reading but still holds its device, until `stop` lets
    // go of it.
    EXPECT_TRUE(reader->hasDevice());

    // Plugged in again: the dead reader does not read it.
    append(keyReport(LyraKey::stop));
    // A real wait gives a reader that was wrongly still alive time to act. `press` cannot be used
    // here, because no reader would answer its info key.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(buttons(), std::vector<int32_t>{2});
    reader->stop();
    EXPECT_FALSE(reader->hasDevice());

    // The next component start finds it again.
    clearCore();
    // The feed still holds the stop report added above. It has to be dropped like other reports
    // waiting at a start, otherwise two stops would be recorded instead of one.
    startReader();
    press({LyraKey::stop});
    EXPECT_EQ(buttons(), std::vector<int32_t>{3});
    // Still one line: neither `stop` nor the new start added another box.
    EXPECT_EQ(readFile(boxLog), "Error\tUnable to access Lyra remote!\n");
}

} // namespace
