// The Superscan display console's model: the queue of display bytes fed by the playback
// converter, the interpreter of the display byte codes, the 30 ms tick with its effects (blink,
// wipe, roll, scroll, pause, fast timing), the LED cells and the lit test that turns them into
// the 7 x 108 LED panel.
//
// Drawing is not done here: a renderer waits on redrawEvent(), takes surfaceLock() for its own
// state and then reads the panel with readPanel() (which takes the display lock), so the lock
// order surface, display, queue holds everywhere. Ticks come from a one-shot timer re-armed by
// each tick while the console is started; tests drive tick() directly instead.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "klavex/display/console/builtin_font.h"
#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/led_panel.h"
#include "platform/timer/event.h"
#include "platform/timer/timer_thread.h"
#include "runtime/live_link.h"

// One LED column of the ring.
struct LedCell {
    uint32_t layerA; // normal text layer: column byte << 8, subject to roll, wipe and blink
    uint32_t layerB; // overlay layer: column byte << 8, never moved or hidden
    uint32_t
        glyphCode; // custom glyph written here (index 0-255 | 0x100 layer B | 0x200 negative), or NOT_A_GLYPH
    uint8_t columnBit; // 32 >> (ring index mod 6)
    uint8_t blink;     // 1 when the layer A column blinks
};

struct SuperscanConsoleOptions {
    // Timer thread that runs the ticks; null: the console starts one of its own on first start().
    platform::TimerThread *timers = nullptr;
    int tickMilliseconds = 30;
    // When set and answering false, no tick can be scheduled, as when the system gives no timer.
    std::function<bool()> timingAvailable;
};

class SuperscanConsole {
  public:
    static constexpr int RING_CELLS = 324; // 54 character positions of 6 columns
    static constexpr int GLYPH_WIDTH = 6;  // columns per character position
    static constexpr int PAUSE_TICKS = 80; // length of PAUSE
    static constexpr int BLINK_TICKS = 16; // blink countdown; the phase changes every 17 ticks
    // Cell glyph codes: the custom glyph's index in the low byte, then its layer and its
    // negative attribute, kept apart from every index.
    static constexpr uint32_t GLYPH_INDEX_MASK = 0xFF;
    static constexpr uint32_t GLYPH_LAYER_B = 0x100;
    static constexpr uint32_t GLYPH_NEGATIVE = 0x200;
    static constexpr uint32_t NOT_A_GLYPH = 0xFFFFFFFF;
    // Visible character positions.
    static constexpr int POSITIONS = SuperscanCode::PANEL_POSITIONS;

    // Interpreter state, copied out for inspection.
    struct State {
        int origin;          // ring index of the leftmost visible column
        int cursor;          // character position 0-18 (18: just beyond the right edge)
        bool layerB;         // glyphs go to layer B
        bool blinkAttribute; // glyphs written later blink
        bool negativeAttribute;
        bool inverse;
        bool fast;
        bool step;
        uint8_t wipeMask;
        int wipePosition;
        int wipeCounter;
        int rollOffset; // -7..6, or 16 when rolled out of view
        int rollCounter;
        int scrollCounter;
        int pauseCounter;
        int blinkCountdown;
        int blinkPhase;
    };

    // The live console, or none. Set by start(), cleared when that console is destroyed; the
    // converter reaches the console only through it.
    static LiveLink<SuperscanConsole> instance;

    explicit SuperscanConsole(SuperscanConsoleOptions options = {});
    // Clears instance if it names this console (waiting for a call through it to return), then
    // stops ticking (waits for a running tick).
    ~SuperscanConsole();
    SuperscanConsole(const SuperscanConsole &) = delete;
    SuperscanConsole &operator=(const SuperscanConsole &) = delete;

    // --- Called by the playback converter ---
    // Queues one display byte. CLEAR and CLEAR_KEEP_FAST (unless they are an argument of the code
    // before them) first drop everything queued except complete glyph definitions.
    void feedByte(uint8_t b);
    // True while display bytes wait in the queue.
    bool isBusy();
    // Empties the queue and blanks the panel, with every effect and attribute back to its start.
    void reset();
    // Stores the message SHOW_CUSTOM_MESSAGE puts in its place: the text after CLEAR_KEEP_FAST and
    // FAST_ON, or, when it holds a caret, the text decoded alone ("^B" is byte 2, "^^" is "^").
    // A UTF-8 text is turned into panel bytes first, accented letters into their glyph codes.
    void setCustomMessage(std::string_view text);

    // --- Lifecycle ---
    // Sets the running flag and instance, resets, and schedules the first tick. When no tick can
    // be scheduled the "Pianocorder Error" box is shown and the console is neither running nor
    // the live one, so nothing feeds it or waits for it; it then never changes. Returns whether
    // ticks run.
    bool start();
    // Clears the running flag and waits until no tick runs or is pending.
    void stop();
    bool isRunning() const { return running.load(); }

    // One tick of the interpreter: blink, bytes up to the first that ends the tick, then one
    // step of wipe, roll and scroll. Sets redrawEvent() when something changed; returns that.
    bool tick();
    // Delay before the next tick: shorter in fast mode when two or more bytes are queued.
    static int nextTickDelay(int tickMilliseconds, bool fast, std::size_t queued);

    // --- For the renderer and the tests ---
    void readPanel(LedPanel &panel);
    LedPanel panel();
    State state();
    LedCell cell(int ringIndex);
    std::size_t queuedBytes();
    GlyphColumns customGlyph(int index);
    std::string customMessage();
    platform::Event &redrawEvent() { return redraw; }
    std::mutex &surfaceLock() { return surfaceMutex; }

  private:
    void onTimer();
    bool scheduleTick(int delayMilliseconds);

    // Interpreter, under displayLock (and queueLock where they read the queue).
    void blankCells();
    void resetInterpreter();
    void clearKeepFast();
    // Applies the code at the front of the queue; false when it must wait for its arguments.
    bool applyNextCode(bool &endsTick, bool &customMessageShown);
    void writeGlyph(const GlyphColumns &columns, uint32_t glyphCode);
    bool refreshGlyph(int index);
    void startTextScroll();
    void wipeStep();
    void rollStep();
    void scrollStep();
    bool lit(int row, int column) const;

    SuperscanConsoleOptions options;
    std::unique_ptr<platform::TimerThread> ownTimers;

    // Lock order: surfaceMutex, displayLock, queueLock.
    std::mutex surfaceMutex;
    std::mutex displayLock;
    std::mutex queueLock;

    // Under queueLock.
    std::deque<uint8_t> displayQueue;
    // Argument bytes the last code in the queue still waits for: the next byte fed is one of them.
    std::size_t missingArguments = 0;
    void recountMissingArguments();
    std::string customMessageBytes = "CUSTOM MESSAGE";

    // Under displayLock.
    std::array<LedCell, RING_CELLS> cells{};
    std::array<GlyphColumns, 256> customGlyphs{};
    State current{};

    // Timer control: the pending tick's id, under timerLock.
    std::atomic<bool> running{false};
    std::mutex timerLock;
    platform::TimerThread::TimerId pendingTick = 0;
    bool tickEverScheduled = false;
    platform::Event redraw{platform::Event::AUTO_RESET};
    platform::Event timerStopped{platform::Event::MANUAL_RESET};
};
