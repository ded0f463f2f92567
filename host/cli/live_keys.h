// Keys at the terminal while songs play to the sound card or the interface: space pauses and
// resumes, the left and right arrows seek by 5 s, the up and down arrows go to the previous and
// next song, q stops; the control window's keys step the tempo (m up, n down), the transposition
// (< >) and the volume (, .), and ` or ~ puts them back. The terminal is in raw mode only while
// the keys are read, and is put back on every way out, signals included. A status line shows the
// song and the values in force.
#pragma once

#include "host/cli/console.h"

#include <atomic>
#include <functional>
#include <string>
#include <termios.h>
#include <thread>

namespace host {

enum class LiveKey {
    none,
    pauseOrResume,
    quit,
    seekBack,
    seekForward,
    previousSong,
    nextSong,
    tempoUp,
    tempoDown,
    transposeUp,
    transposeDown,
    volumeUp,
    volumeDown,
    resetAdjustments,
};

// Turns the bytes of a terminal's input into keys: one key per call once it is complete (arrows
// come as ESC [ A .. D or ESC O A .. D), none while a sequence is still incomplete or unknown.
// Other escape sequences (Delete is ESC [ 3 ~) are swallowed whole, so their bytes are no keys.
class KeyDecoder {
  public:
    LiveKey feed(unsigned char byte);

  private:
    enum class State { plain, escape, controlSequence, singleShift };
    State state = State::plain;
};

// Raw mode (no echo, no line buffering; Ctrl-C still interrupts) for a terminal descriptor while
// alive. SIGINT, SIGTERM, SIGHUP and SIGQUIT put the terminal back before they take effect.
class RawTerminal {
  public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal &) = delete;
    RawTerminal &operator=(const RawTerminal &) = delete;
    bool active() const { return raw; }

  private:
    bool raw = false;
};

class LiveKeys {
  public:
    struct Actions {
        std::function<void(LiveKey)> onKey;
        std::function<std::string()> statusLine; // redrawn a few times a second; empty: none
    };
    // Reads keys from fd on a thread of its own until destroyed.
    LiveKeys(int fd, Console &console, Actions actions);
    ~LiveKeys();
    LiveKeys(const LiveKeys &) = delete;
    LiveKeys &operator=(const LiveKeys &) = delete;

  private:
    void run();

    int fd;
    Console &console;
    Actions actions;
    RawTerminal terminal;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

} // namespace host
