// The progress line shown on a terminal while songs are rendered to files.
#pragma once

#include "host/cli/console.h"

#include <chrono>
#include <functional>
#include <string>

namespace host {

// "name  42% [########............] elapsed 0:03 remaining 0:04", fitted into `columns` - 1
// characters (the name is shortened first, then the bar). Without a known length the percentage
// and the remaining time give way to the amount of audio done. The remaining time is shown only
// once there is a rate to base it on: after a second and some audio done.
std::string formatProgress(const std::string &name, long doneMs, long totalMs, double elapsedSeconds,
                           int columns = 80);

class ProgressBar {
  public:
    ProgressBar(Console &console, bool enabled) : console(console), enabled(enabled) {}

    // Called at the start of every song, shown or not, with the name the line shows.
    void onSongStart(std::function<void(const std::string &name)> listener) {
        songStarting = std::move(listener);
    }

    // One line for a batch of songs: their total length and count; start() and finish() then
    // mark the songs within it, and endBatch() takes the line away.
    void beginBatch(long totalMs, int songs);
    void endBatch();

    void start(const std::string &name, long totalMs);
    // Redraws at most ten times a second.
    void update(long doneMs);
    void finish();

  private:
    void draw(long doneMs, bool now);

    Console &console;
    bool enabled;
    bool active = false;
    std::function<void(const std::string &)> songStarting;
    std::string name;
    long totalMs = 0;
    bool batch = false;
    long batchTotalMs = 0;
    long batchDoneMs = 0; // audio of the songs finished in the batch
    long songDoneMs = 0;
    int batchSongs = 0;
    int songNumber = 0;
    std::chrono::steady_clock::time_point started, lastDrawn;
};

} // namespace host
