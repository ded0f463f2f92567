// ledpreview: shows on the terminal what the Superscan panel would show.
//
// Given a song's title, composer and pianist, it runs the LED composer frame by frame (one display
// byte per Pianocorder frame, at the data rate) and feeds the bytes to the Superscan console model,
// whose 30 ms ticks run on the same simulated clock; given a file of display bytes instead, it
// feeds those. The panel is printed as seven text rows whenever it changes, or at fixed intervals.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "klavex/display/composer/led_composer.h"
#include "klavex/display/console/superscan_console.h"
#include "platform/timer/clock.h"

namespace {

// Turns the command line into Options, then steps a simulated run one frame at a time without
// waiting for real time. In each frame a byte from the composer or the file goes to the console,
// the console ticks that fall due by the frame's end are run, and the panel is printed as the
// options ask. The simulated clock advances last, so the composer sees the time at which its frame
// starts. The composer, console and printing thus share one timeline, kept in nowMs.
const char usage[] =
    "usage: ledpreview [options]\n"
    "  --title TEXT        song title (default \"Maple Leaf Rag\")\n"
    "  --composer TEXT     composer\n"
    "  --pianist TEXT      pianist\n"
    "  --roll TEXT         source roll\n"
    "  --user-text TEXT    the user's Superscan message (press the message button with --user-at)\n"
    "  --mode N            1 normal messages (default), 2 keyboard display\n"
    "  --bytes FILE        feed the display bytes of FILE instead of composing\n"
    "  --seconds N         how long to run (default 60)\n"
    "  --frames N          run N frames instead (one display byte each)\n"
    "  --each-frame 1      print the panel after every frame\n"
    "  --every MS          print the panel every MS milliseconds instead of on every change\n"
    "  --busy N            play N random key changes per frame (raises the activity; default 0)\n"
    "  --progress-over S   let the song's progress run from 0 to 100 percent over S seconds\n"
    "  --info-at S         press the information button after S seconds\n"
    "  --user-at S         press the message button after S seconds\n"
    "  --rate N            data rate in bit/s (default 4500)\n"
    "  --seed N            random seed (default from the clock)\n"
    "  --lit C --dark C    characters for lit and dark LEDs (default '#' and '.')\n";

// Some defaults mean that an option was not given: frames 0 lets seconds set the length, everyMs 0
// prints on change, progressOver 0 sends no progress, a negative infoAt or userAt never presses
// the button, and a negative seed leaves the composer unseeded.
struct Options {
    std::string title = "Maple Leaf Rag";
    std::string composer;
    std::string pianist;
    std::string roll;
    std::string userText;
    std::string bytesFile;
    int mode = 1;
    double seconds = 60;
    long frames = 0;
    bool eachFrame = false;
    double everyMs = 0;
    int busy = 0;
    double progressOver = 0;
    double infoAt = -1;
    double userAt = -1;
    int rate = 4500;
    long seed = -1;
    char lit = '#';
    char dark = '.';
};

// Accepts the text only if all of it is a number in the range of a double: "12x", an empty text
// and "1e999" are refused.
bool number(const char *text, double &value) {
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

// Reads the options; false (after a message) when they are wrong.
bool parse(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        // Names are checked before the value is looked for, so a mistyped last option is reported
        // as unknown and not as lacking a value. A new option needs an entry here as well as a
        // branch below.
        static const char *const known[] = {
            "--title",         "--composer", "--pianist", "--roll",   "--user-text",  "--bytes", "--lit",
            "--dark",          "--mode",     "--seconds", "--frames", "--each-frame", "--every", "--busy",
            "--progress-over", "--info-at",  "--user-at", "--rate",   "--seed"};
        if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
            std::fprintf(stderr, "ledpreview: unknown option %s\n%s", name.c_str(), usage);
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ledpreview: %s needs a value\n%s", name.c_str(), usage);
            return false;
        }
        // Takes the next argument whatever it looks like, so a title may begin with dashes.
        const char *value = argv[++i];
        double n = 0;
        // Tried for text options too, but the result only matters where needNumber is called.
        bool numeric = number(value, n);
        // Both limits are inclusive. The check is made on the double, before the branches cast it,
        // so --mode 1.9 passes and becomes 1.
        auto needNumber = [&](double low, double high) {
            if (!numeric || n < low || n > high) {
                std::fprintf(stderr, "ledpreview: %s wants a number from %g to %g, not \"%s\"\n",
                             name.c_str(), low, high, value);
                return false;
            }
            return true;
        };
        if (name == "--title")
            options.title = value;
        else if (name == "--composer")
            options.composer = value;
        else if (name == "--pianist")
            options.pianist = value;
        else if (name == "--roll")
            options.roll = value;
        else if (name == "--user-text")
            options.userText = value;
        else if (name == "--bytes")
            options.bytesFile = value;
        else if (name == "--lit" || name == "--dark") {
            // Counts bytes, so a character that takes several bytes in UTF-8 is refused.
            if (std::strlen(value) != 1) {
                std::fprintf(stderr, "ledpreview: %s wants one character\n", name.c_str());
                return false;
            }
            (name == "--lit" ? options.lit : options.dark) = value[0];
        } else if (name == "--mode") {
            if (!needNumber(0, 2))
                return false;
            options.mode = static_cast<int>(n);
        } else if (name == "--seconds") {
            if (!needNumber(0, 86400))
                return false;
            options.seconds = n;
        } else if (name == "--frames") {
            if (!needNumber(1, 100000000))
                return false;
            options.frames = static_cast<long>(n);
        } else if (name == "--each-frame") {
            if (!needNumber(0, 1))
                return false;
            options.eachFrame = n != 0;
        } else if (name == "--every") {
            if (!needNumber(1, 3600000))
                return false;
            options.everyMs = n;
        } else if (name == "--busy") {
            if (!needNumber(0, 80))
                return false;
            options.busy = static_cast<int>(n);
        } else if (name == "--progress-over") {
            if (!needNumber(0, 86400))
                return false;
            options.progressOver = n;
        } else if (name == "--info-at") {
            if (!needNumber(0, 86400))
                return false;
            options.infoAt = n;
        } else if (name == "--user-at") {
            if (!needNumber(0, 86400))
                return false;
            options.userAt = n;
        } else if (name == "--rate") {
            if (!needNumber(1000, 20000))
                return false;
            options.rate = static_cast<int>(n);
        } else if (name == "--seed") {
            if (!needNumber(0, 4294967295.0))
                return false;
            options.seed = static_cast<long>(n);
        } else {
            std::fprintf(stderr, "ledpreview: unknown option %s\n%s", name.c_str(), usage);
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 2 for wrong options, 1 for an unreadable byte file and 0 after a full run.
int main(int argc, char **argv) {
    Options options;
    if (!parse(argc, argv, options))
        return 2;

    std::vector<uint8_t> fileBytes;
    if (!options.bytesFile.empty()) {
        std::ifstream file(options.bytesFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "ledpreview: cannot read %s: %s\n", options.bytesFile.c_str(),
                         std::strerror(errno));
            return 1;
        }
        fileBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Wall-clock time of day from the machine; monotonic time follows the simulated frames.
    platform::FakeClock clock(0, std::time(nullptr));
    LedSharedState shared;
    LedComposer composer(clock, shared);
    // Seeded before the song starts, so that choices made from startSong on can follow the given
    // seed.
    if (options.seed >= 0)
        composer.seedRandom(static_cast<uint32_t>(options.seed));
    composer.setUserText(options.userText);
    composer.setKeyboardMode(options.mode == 2);
    composer.startSong(options.title, options.composer, options.pianist, options.roll, false);
    composer.setDataRate(options.rate);

    SuperscanConsole console;
    console.setCustomMessage(options.userText);

    // A frame is 128 bits, so 4500 bit/s gives about 35.16 frames a second and 28.44 ms a frame.
    // The lowest accepted rate, 1000, keeps the divisor above zero.
    const double msPerFrame = 1000.0 / (options.rate / 128.0);
    const double endMs = options.seconds * 1000;
    double nowMs = 0;
    double nextTickMs = 30;
    double nextPrintMs = 0;
    long frame = 0;
    bool infoPressed = false, userPressed = false;
    // Kept across frames, because --busy toggles keys in it and a key stays down until it is
    // toggled again.
    PianocorderFrame keys = PianocorderFrame::blank();
    // A fixed start makes the key changes the same on every run, whatever --seed says.
    uint32_t keyNoise = 12345;
    // The frame bytes that hold the 80 keys, eight to a byte; bytes 7 and 8 in the middle are
    // skipped.
    static constexpr int keyBytes[10] = {2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
    // The panel last printed, meaningful only once anyShown is set.
    LedPanel shown;
    bool anyShown = false;

    auto print = [&](double atMs) {
        LedPanel panel = console.panel();
        std::printf("-- %8.2f s  frame %ld\n%s", atMs / 1000, frame,
                    panel.toText(options.lit, options.dark, ' ').c_str());
        std::fflush(stdout);
        shown = panel;
        anyShown = true;
    };

    // A frame count, when given, overrides the running time.
    while (options.frames > 0 ? frame < options.frames : nowMs < endMs) {
        // One frame: a display byte for the console.
        uint8_t byte;
        if (!fileBytes.empty()) {
            // Past the end of the file the console is fed zeros until the run ends.
            byte = frame < static_cast<long>(fileBytes.size()) ? fileBytes[frame] : 0;
        } else {
            if (options.busy > 0) {
                for (int k = 0; k < options.busy; ++k) {
                    // A linear congruential step that relies on unsigned wraparound. The key is
                    // taken from the upper half because the low bits of such a generator repeat
                    // after short periods.
                    keyNoise = keyNoise * 1103515245u + 12345u;
                    int key = static_cast<int>((keyNoise >> 16) % 80);
                    // Key 13, for example, is bit 0x04 of entry 1, which is frame byte 3. The XOR
                    // flips the key, so drawing it twice in one frame leaves it as it was.
                    keys.bytes[keyBytes[key / 8]] ^= static_cast<uint8_t>(0x80 >> (key % 8));
                }
                keys.setBassVolume(16);
                keys.setTrebleVolume(16);
            }
            composer.observeFrame(keys);
            // Dividing by S * 10 gives percent directly: with S = 60, 30000 ms / 600 is 50. The
            // value is held at 100 once S seconds have passed.
            if (options.progressOver > 0)
                composer.setProgress(std::min(100, static_cast<int>(nowMs / (options.progressOver * 10))));
            composer.setElapsedSeconds(static_cast<unsigned>(nowMs / 1000));
            // Each button is pressed once, in the first frame at or after its time. If both fall
            // due together, information goes first and the message button follows a frame later.
            if (!infoPressed && options.infoAt >= 0 && nowMs >= options.infoAt * 1000) {
                composer.requestInfo();
                infoPressed = true;
            } else if (!userPressed && options.userAt >= 0 && nowMs >= options.userAt * 1000) {
                composer.requestUserText();
                userPressed = true;
            }
            byte = composer.nextDisplayByte();
        }
        console.feedByte(byte);
        // Counted before the ticks run, so the first frame is printed as frame 1.
        ++frame;

        // Console ticks up to the end of this frame.
        double frameEndMs = nowMs + msPerFrame;
        // A frame may hold no tick or several: at 28.44 ms a frame, the first tick at 30 ms falls
        // in the second frame.
        while (nextTickMs <= frameEndMs) {
            const double tickMs = nextTickMs;
            console.tick();
            // The delay is asked for again after each tick, since it depends on the console's fast
            // state and queue. Adding it to the tick's own time keeps the ticks independent of
            // frame boundaries.
            nextTickMs += SuperscanConsole::nextTickDelay(30, console.state().fast, console.queuedBytes());
            if (options.eachFrame)
                continue; // printed once the frame is complete
            if (options.everyMs > 0) {
                // Prints at the first tick at or after the due time. The due time moves by the
                // interval and not from the tick, so lateness does not add up: with --every 100
                // and ticks 30 ms apart, prints come at 30, 120 and 210 ms.
                if (tickMs >= nextPrintMs) {
                    print(tickMs);
                    nextPrintMs += options.everyMs;
                }
            } else if (!anyShown || !(console.panel() == shown)) {
                print(tickMs);
            }
        }
        nowMs = frameEndMs;
        // Prints even an unchanged panel, and takes precedence over --every.
        if (options.eachFrame)
            print(nowMs);
        clock.advanceMicroseconds(static_cast<int64_t>(msPerFrame * 1000));
    }
    return 0;
}
