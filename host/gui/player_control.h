// The player's actions, each implemented once and reached alike from the window's buttons and
// menus, the keyboard and the session bus: play, pause, stop, previous and next, seeking, the
// volume, Repeat and Shuffle. Runs on the window thread.
#pragma once

#include <functional>
#include <string>

#include "host/gui/windowed_mode.h"

namespace host {

class PlayerControl {
  public:
    // play starts the playlist when nothing plays (or resumes a paused song).
    PlayerControl(WindowedParts &parts, std::function<void()> play);

    enum class State { stopped, playing, paused };
    State state() const;
    // The entry playing or paused; empty when stopped.
    std::string currentEntry() const;
    int positionMs() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    // Seeks in the playing song (clamped at its start); false when nothing plays or the song
    // cannot seek. A seek that was made is told to onSeeked with its place.
    bool seekTo(int ms);
    bool seekBy(int ms);
    std::function<void(int ms)> onSeeked;

    // The volume, 0 to 255.
    int volume() const;
    void setVolume(int level);
    bool repeat() const;
    void setRepeat(bool on);
    bool shuffle() const;
    void setShuffle(bool on);

  private:
    bool option(const char *name) const;
    void setOption(const char *name, bool on);
    void button(int code);

    WindowedParts &parts;
    std::function<void()> startPlaying;
};

} // namespace host
