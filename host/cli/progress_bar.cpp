// Drawing the progress line.
#include "host/cli/progress_bar.h"

#include <cstdio>

namespace host {

namespace {

std::string clock(double seconds) {
    long whole = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

std::string formatProgress(const std::string &name, long doneMs, long totalMs, double elapsedSeconds) {
    std::string label = name.size() > 30 ? "..." + name.substr(name.size() - 27) : name;
    if (totalMs <= 0)
        return label + "  " + clock(doneMs / 1000.0) + " of audio, elapsed " + clock(elapsedSeconds);
    double fraction = static_cast<double>(doneMs) / static_cast<double>(totalMs);
    if (fraction > 1)
        fraction = 1;
    if (fraction < 0)
        fraction = 0;
    const int width = 20;
    int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
    std::string line = label + "  " + percent + " [" + bar + "] elapsed " + clock(elapsedSeconds);
    if (fraction > 0)
        line += " remaining " + clock(elapsedSeconds * (1 - fraction) / fraction);
    return line;
}

void ProgressBar::start(const std::string &songName, long songTotalMs) {
    if (!enabled)
        return;
    name = songName;
    totalMs = songTotalMs;
    started = std::chrono::steady_clock::now();
    lastDrawn = started - std::chrono::seconds(1);
    active = true;
    update(0);
}

void ProgressBar::update(long doneMs) {
    if (!active)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn < std::chrono::milliseconds(100))
        return;
    lastDrawn = now;
    console.status(
        formatProgress(name, doneMs, totalMs, std::chrono::duration<double>(now - started).count()));
}

void ProgressBar::finish() {
    if (!active)
        return;
    active = false;
    console.status("");
}

} // namespace host
