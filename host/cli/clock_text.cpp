/*
 * Turns lengths in milliseconds into clock text, rounding to whole seconds before the split into
 * minutes, so 59600 ms becomes 60 seconds and shows as 1:00.
 */
#include "host/cli/clock_text.h"

#include <algorithm>
#include <cstdio>

namespace host {

long roundedSeconds(long ms) {
    // Halves round up: 1499 gives 1 and 1500 gives 2.
    return (std::max(0L, ms) + 500) / 1000;
}

std::string clockText(long seconds) {
    seconds = std::max(0L, seconds);
    char text[48];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

std::string lengthClockText(long ms) {
    return ms < 0 ? std::string() : clockText(roundedSeconds(ms));
}

} // namespace host
