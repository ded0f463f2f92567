// The progress line shown on a terminal while a song is rendered to a file.
#pragma once

#include "host/cli/console.h"

#include <chrono>
#include <string>

namespace host {

// "name  42% [########............] elapsed 0:03 remaining 0:04"; without a known length the
// percentage and the remaining time give way to the amount of audio done.
std::string formatProgress(const std::string &name, long doneMs, long totalMs, double elapsedSeconds);

class ProgressBar {
  public:
    ProgressBar(Console &console, bool enabled) : console(console), enabled(enabled) {}

    void start(const std::string &name, long totalMs);
    // Redraws at most ten times a second.
    void update(long doneMs);
    void finish();

  private:
    Console &console;
    bool enabled;
    bool active = false;
    std::string name;
    long totalMs = 0;
    std::chrono::steady_clock::time_point started, lastDrawn;
};

} // namespace host
