// The Lyra remote's keys: the key code of an input report and what each key does. Transport
// keys act on the host's playback core, option keys on the host's Shuffle and Repeat, display
// keys raise the LED composer's requests; the keys of the control window (number prefix,
// tempo, volume, transposition, reset, QuickMove) act only while that window exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class CoreHandle;

// The key code of a 6-byte report beginning 0, 4; -1 for any other report.
int32_t lyraKeyCode(const uint8_t *report, size_t length);

namespace LyraKey {
enum : int32_t {
    playOrStop = 0x0B0F,
    play = 0xEAEE,
    pause = 0xE6EA,
    stop = 0xE0E4,
    previous = 0xA6AA,
    next = 0xA7AB,
    seekBack = 0xE2E6,
    seekForward = 0xE3E7,
    shuffle = 0x6B6F,
    repeat = 0xD8DC,
    info = 0xC3C7,
    userText = 0x8E92,
    quit = 0xC4C8,
    tempoUp = 0xA8AC,
    tempoDown = 0xA9AD,
    volumeUp = 0xD0D4,
    volumeDown = 0xD1D5,
    transposeUp = 0xD2D6,
    transposeDown = 0xD3D7,
    reset = 0xF9FD,
};
// The number keys 1 ... 10, in order.
inline constexpr int32_t NUMBER_KEYS[10] = {0xCED2, 0xCDD1, 0xCCD0, 0xCBCF, 0xCACE,
                                            0xC9CD, 0xC8CC, 0xC7CB, 0xC6CA, 0xCFD3};
// The QuickMove keys of folders 1 ... 4.
inline constexpr int32_t QUICKMOVE_KEYS[4] = {0x090D, 0x5F63, 0x080C, 0x9EA2};
} // namespace LyraKey

// The host's window class whose window the quit key closes.
inline constexpr const char *HOST_WINDOW_CLASS = "STUDIO";

// One reader thread's key state: the number prefix and the core handle it acts through.
class LyraKeys {
  public:
    static constexpr int SEEK_STEP_MILLISECONDS = 5000;
    static constexpr int QUIT_DELAY_MILLISECONDS = 500;

    // wait: pauses the thread (before the quit key closes the host); false when the wait was
    // cut short because the reader is stopping.
    LyraKeys(CoreHandle &core, std::function<bool(int milliseconds)> wait);

    void press(int32_t code);
    int repeatCount() const { return repeat; }

  private:
    bool pressTransport(int32_t code);
    bool pressControlWindow(int32_t code);

    CoreHandle &core;
    std::function<bool(int)> wait;
    int repeat = 1;
};
