// The composer's display queue and the building blocks every message is made of. Each block
// appends Superscan display byte codes; a zero byte is one frame of waiting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "klavex/display/composer/led_random.h"

using GlyphBytes = std::array<uint8_t, 6>;

class LedOutput {
  public:
    // A put that finds this many bytes or more queued adds nothing.
    static constexpr std::size_t QUEUE_LIMIT = 50000;
    // A single put may run past QUEUE_LIMIT; none runs past this (a wait of over 8 hours, only
    // from damaged timing data, is cut here rather than filling memory).
    static constexpr std::size_t QUEUE_HARD_LIMIT = 1000000;
    static constexpr int DEFAULT_DATA_RATE = 4500;

    explicit LedOutput(LedRandom &random);

    // Frames per second = rate / 128, milliseconds per frame = 1000 / frames per second.
    // Rates of 0 or less are ignored.
    void setDataRate(int bitsPerSecond);
    double framesPerSecond() const { return fps; }
    double msPerFrame() const { return frameMs; }

    // --- The queue ---
    std::size_t size() const { return queue.size(); }
    bool empty() const { return queue.empty(); }
    bool full() const { return queue.size() >= QUEUE_LIMIT; }
    // Removes and returns the first byte, or 0 when the queue is empty.
    uint8_t take();
    void clear() { queue.clear(); }
    const std::deque<uint8_t> &bytes() const { return queue; }

    // --- Building blocks ---
    // count times the byte followed by gap zero bytes.
    void put(uint8_t byte, int count = 1, int gap = 0);
    // frames zero bytes (nothing for 0 or less).
    void wait(int frames);
    // CLEAR, FAST_ON: the start of most messages.
    void clearFast();
    void putText(std::string_view text, int gap = 0);
    // SET_CURSOR to 0-18 on layer A or B; other positions are ignored.
    void putCursor(int position, bool layerB = false);
    // Cursor to (19 - length) / 2 for texts shorter than 18, else 0; the text without gaps.
    void putCentered(std::string_view text, bool layerB = false);
    // CLEAR, FAST_ON, ROLL_HIDE, the text centred, EFFECTS_OFF: the text shows in one step.
    void showAtOnce(std::string_view text, bool layerB = false);
    // The text enters at the right edge.
    void scrollIn(std::string_view text, int gap);
    // 29 spaces with gap 3: everything leaves to the left.
    void scrollOut();
    void defineGlyph(int index, const GlyphBytes &columns);
    // The text leaves to the left while jumping one row up and down.
    void bounceOut();
    // One of six ways to take the panel's text away.
    void randomTransition(int delay);
    // The characters roll in one by one, alternately from above and below; with holdSeconds above 0
    // they stay that long and roll out again.
    void dropInText(std::string_view text, int holdSeconds);
    // Every character spins through random ones before it settles.
    void slotMachine(std::string_view text, int spins);

    int randomInt(int lo, int hi) { return random.randomInt(lo, hi); }

  private:
    LedRandom &random;
    std::deque<uint8_t> queue;
    double fps = 0;
    double frameMs = 0;
};
