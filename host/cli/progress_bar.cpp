// Drawing the progress line.
#include "host/cli/progress_bar.h"

#include "host/cli/clock_text.h"
#include "host/cli/terminal_text.h"

#include <algorithm>
#include <cstdio>

namespace host {

namespace {

// Rounds to the nearest second, so 2.4 shows as 2 and 2.6 as 3; a negative time shows as zero.
std::string clock(double seconds) {
    return clockText(seconds < 0 ? 0 : static_cast<long>(seconds + 0.5));
}

// The last `room` characters of a name, "..." in front when it had to be cut (UTF-8 sequences
// are kept whole).
std::string fitName(const std::string &name, size_t room) {
    if (name.size() <= room)
        return name;
    if (room <= 3)
        return std::string(room, '.');
    // Lengths are bytes. A 10-byte name in a room of 8 is cut at byte 5: three dots and the last 5
    // bytes. If the cut falls inside a UTF-8 sequence, the loop below moves it forward, and the
    // result is a little shorter than the room.
    size_t from = name.size() - (room - 3);
    while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80)
        from++;
    return "..." + name.substr(from);
}

constexpr double SECONDS_BEFORE_ESTIMATE = 1.0;
constexpr size_t LONGEST_NAME = 30;
constexpr int WIDEST_BAR = 20;
constexpr int NARROWEST_BAR = 5;

} // namespace

std::string formatProgress(const std::string &name, long doneMs, long totalMs, double elapsedSeconds,
                           int columns) {
    // The last column stays free, so the terminal never wraps the line.
    size_t width = static_cast<size_t>(std::max(columns - 1, 10));
    std::string safeName = terminalSafe(name);
    std::string tail;
    int barWidth = 0;
    std::string percent;
    double fraction = 0;
    if (totalMs <= 0) {
        tail = "  " + clock(doneMs / 1000.0) + " of audio, elapsed " + clock(elapsedSeconds);
    } else {
        fraction = std::clamp(static_cast<double>(doneMs) / static_cast<double>(totalMs), 0.0, 1.0);
        char text[8];
        // The fraction is clamped to 0..1, so the text is at most "100%" and fits. The cast cuts
        // off: 99.9 percent shows as 99%.
        std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(fraction * 100));
        percent = text;
        tail = " elapsed " + clock(elapsedSeconds);
        // A fraction of zero would divide by zero below. A quarter done after 10 s gives 10 * 0.75
        // / 0.25 = 30 s remaining.
        if (fraction > 0 && elapsedSeconds >= SECONDS_BEFORE_ESTIMATE)
            tail += " remaining " + clock(elapsedSeconds * (1 - fraction) / fraction);
        barWidth = WIDEST_BAR;
    }
    // Room is made by shortening the name to 12 characters, then the bar, then by leaving the
    // bar out; what is left goes to the name.
    bool withBar = totalMs > 0;
    // The 2 stands for the blanks before the percentage; the 3 in nameRoom is for " [" and "]"
    // around the bar.
    size_t fixedLength = tail.size() + (totalMs > 0 ? 2 + percent.size() : 0);
    auto nameRoom = [&] {
        size_t fixed = fixedLength + (withBar ? 3 + static_cast<size_t>(barWidth) : 0);
        return width > fixed ? width - fixed : 0;
    };
    // For 60 columns the width is 59. With a tail of 28 the fixed part is 34, and a full bar
    // leaves the name 2 characters. A name of 12 or more then shrinks the bar from 20 to 10, which
    // leaves it exactly 12.
    size_t wanted = std::min<size_t>(safeName.size(), 12);
    while (withBar && nameRoom() < wanted && barWidth > NARROWEST_BAR)
        barWidth--;
    if (withBar && nameRoom() < wanted)
        withBar = false;
    std::string line = fitName(safeName, std::min(LONGEST_NAME, nameRoom()));
    if (totalMs > 0)
        line += "  " + percent;
    if (withBar) {
        int filled = static_cast<int>(fraction * barWidth);
        line += " [" + std::string(static_cast<size_t>(filled), '#') +
                std::string(static_cast<size_t>(barWidth - filled), '.') + "]";
    }
    line += tail;
    // Reached on very narrow terminals, where the tail alone can be longer than the width.
    if (line.size() > width)
        line.resize(width);
    return line;
}

void ProgressBar::beginBatch(long total, int songs) {
    batch = true;
    batchTotalMs = total;
    batchSongs = songs;
    batchDoneMs = 0;
    songNumber = 0;
    // The clock starts once for the batch and start() leaves it alone, so the elapsed and
    // remaining times cover the whole batch.
    started = std::chrono::steady_clock::now();
}

void ProgressBar::endBatch() {
    if (enabled && batch)
        console.status("");
    batch = false;
}

void ProgressBar::start(const std::string &songName, long songTotalMs) {
    if (songStarting)
        songStarting(songName);
    if (!enabled)
        return;
    name = songName;
    totalMs = songTotalMs;
    songDoneMs = 0;
    if (batch) {
        songNumber++;
        name = std::to_string(songNumber) + "/" + std::to_string(batchSongs) + " " + songName;
    } else {
        started = std::chrono::steady_clock::now();
    }
    active = true;
    // Drawn regardless of the time limit, so the new song's name appears at once.
    draw(0, true);
}

void ProgressBar::update(long doneMs) {
    if (active)
        draw(doneMs, false);
}

void ProgressBar::draw(long doneMs, bool now) {
    auto clockNow = std::chrono::steady_clock::now();
    // Kept before the time limit can return, because finish() needs the latest amount even when it
    // was not drawn.
    songDoneMs = doneMs;
    if (!now && clockNow - lastDrawn < std::chrono::milliseconds(100))
        return;
    lastDrawn = clockNow;
    double elapsed = std::chrono::duration<double>(clockNow - started).count();
    if (batch)
        console.status(formatProgress(name, batchDoneMs + doneMs, batchTotalMs, elapsed, terminalColumns()));
    else
        console.status(formatProgress(name, doneMs, totalMs, elapsed, terminalColumns()));
}

void ProgressBar::finish() {
    if (!active)
        return;
    active = false;
    if (batch) {
        // The larger one counts. A song of 60000 ms that ended at 58000 adds 60000, so the batch
        // can still reach its total; one of unknown length adds what was rendered. The line stays
        // up for the next song.
        batchDoneMs += std::max(songDoneMs, totalMs);
        return;
    }
    console.status("");
}

} // namespace host
