// displaydemo: shows the Superscan console above the piano roll view in a window of their own and
// feeds them as the converter does during a song: display bytes with a message for the console,
// frames of rising arpeggios with the sustain pedal for the roll, 35 frames a second.
//
//   displaydemo [--screenshot FILE.png] [--after MILLISECONDS]
//
// With --screenshot the windows run for a while (1500 ms unless --after says otherwise), are
// written to FILE.png as they show, and the program ends; otherwise it runs until the window is
// closed. Needs a display (or QT_QPA_PLATFORM=offscreen).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/window/console_window.h"
#include "klavex/display/rollview/roll_geometry.h"
#include "klavex/display/rollview/roll_view.h"
#include "platform/window/event_loop.h"

namespace {

constexpr int CONSOLE_WIDTH = 1254, CONSOLE_HEIGHT = 125;
constexpr int ROLL_WIDTH = 830, ROLL_HEIGHT = 420;

struct DemoFrame : platform::WindowProcedure {
    void windowEvent(platform::Window &, const platform::WindowEvent &event) override {
        if (event.type == platform::WindowEventType::closeRequest)
            platform::quitEventLoop(0);
        if (event.type == platform::WindowEventType::paint)
            event.canvas->fill({40, 40, 44, 255});
    }
};

// Frame number n of the demo song: an arpeggio climbing the keyboard, each note held 12 frames,
// a bass note every 48 frames, the sustain pedal down for most of each bar.
PianocorderFrame demoFrame(long n) {
    PianocorderFrame frame = PianocorderFrame::blank();
    auto press = [&](int column) {
        const int bit = rollColumnBit(column);
        frame.bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    };
    const int steps[] = {0, 4, 7, 12, 16, 19, 24, 28};
    for (int voice = 0; voice < 3; voice++) {
        const long start = n - voice * 4;
        if (start < 0)
            continue;
        const int step = steps[(start / 12) % 8];
        press(22 + step + static_cast<int>((start / 96) % 12));
    }
    if (n % 48 < 40)
        press(4 + static_cast<int>((n / 48) % 12));
    if (n % 96 > 4)
        press(1);
    return frame;
}

} // namespace

int main(int argc, char **argv) {
    std::string screenshot;
    int after = 1500;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            after = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: displaydemo [--screenshot FILE.png] [--after MILLISECONDS]\n");
            return 2;
        }
    }
    if (!platform::initEventLoop()) {
        std::fprintf(stderr, "displaydemo: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return 1;
    }
    int status = 0;
    {
        DemoFrame frame;
        platform::Window top({nullptr,
                              "displaydemo",
                              "Superscan Display Console and Piano Roll View",
                              {10, 10, 10 + CONSOLE_WIDTH + 10, 10 + CONSOLE_HEIGHT + ROLL_HEIGHT + 15}},
                             &frame);
        ConsoleWindow console;
        console.resize({5, 5, 5 + CONSOLE_WIDTH, 5 + CONSOLE_HEIGHT});
        console.init(&top);
        RollView roll;
        roll.resize({5, CONSOLE_HEIGHT + 10, 5 + ROLL_WIDTH, CONSOLE_HEIGHT + 10 + ROLL_HEIGHT});
        roll.init(&top);

        // The converter's part: one frame every 1/35 s to the roll, its display byte to the console.
        std::atomic<bool> playing{true};
        std::thread converter([&] {
            // A greeting, and five seconds later the song's title (a clear drops what is still queued).
            const std::string greeting = std::string(1, char(SuperscanCode::CLEAR)) + "PIANOCORDER  4500 bps";
            const std::string title = std::string(1, char(SuperscanCode::CLEAR)) + "Now playing: ARPEGGIOS";
            auto displayByte = [&](long n) -> uint8_t {
                if (n < static_cast<long>(greeting.size()))
                    return static_cast<uint8_t>(greeting[n]);
                if (n >= 175 && n - 175 < static_cast<long>(title.size()))
                    return static_cast<uint8_t>(title[n - 175]);
                return 0;
            };
            auto next = std::chrono::steady_clock::now();
            for (long n = 0; playing.load(); n++) {
                const uint8_t display = displayByte(n);
                SuperscanConsole::instance.with([&](SuperscanConsole &panel) { panel.feedByte(display); });
                currentRollView.with([&](RollViewLink &view) { view.feedFrame(demoFrame(n), false); });
                next += std::chrono::microseconds(1000000 / 35);
                std::this_thread::sleep_until(next);
            }
        });
        if (screenshot.empty()) {
            status = platform::runEventLoop();
        } else {
            platform::processEventsFor(after);
            if (!top.grab().savePng(screenshot)) {
                std::fprintf(stderr, "displaydemo: cannot write %s\n", screenshot.c_str());
                status = 1;
            }
        }
        playing = false;
        converter.join();
    }
    platform::shutdownEventLoop();
    return status;
}
