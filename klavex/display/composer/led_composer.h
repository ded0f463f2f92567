// The LED message composer: writes the Superscan display byte stream, one byte per Pianocorder
// frame. The playback converter tells it about the song and about time passing and pulls one byte
// per frame; when its queue runs empty it composes more (announcements, idle messages and
// animations from the catalogue, the keyboard display, or nothing while lyrics drive the panel).
// All of it runs on the playback thread; there are no locks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "klavex/display/catalogue/message_catalogue.h"
#include "klavex/display/composer/led_output.h"
#include "klavex/display/composer/led_random.h"
#include "klavex/display/composer/led_song.h"
#include "klavex/playback/readers/pianocorder_frame.h"

namespace platform {
class Clock;
}

class LedComposer {
  public:
    static constexpr int HISTORY_FRAMES = 180;
    static constexpr int ACCENT_COUNT = 15;
    static constexpr int KEYBOARD_CODES = 14;
    static constexpr int PICK_ATTEMPTS = 101;
    // The longest list a pick remembers the refusals of (the catalogue's have 14 and 38 entries).
    static constexpr size_t MOST_LIST_ENTRIES = 64;

    // Shows a message box (text, caption). The default goes to the platform's message boxes.
    using ErrorReporter = std::function<void(const char *text, const char *caption)>;

    // The system clock and the process's shared state; the generator is seeded from the clock.
    LedComposer();
    LedComposer(platform::Clock &clock, LedSharedState &shared);

    // --- Called by the playback converter ---
    void setDataRate(int bitsPerSecond);
    void setUserText(std::string_view text);
    // Turning the keyboard display off also forgets that its glyphs were loaded.
    void setKeyboardMode(bool on);
    void startSong(std::string_view title, std::string_view composer, std::string_view pianist,
                   std::string_view sourceRoll, bool hasLyrics);
    // Defines the custom glyphs of the accented letters in the text not yet defined in this song.
    void defineAccents(std::string_view text);
    // Key and volume history of every produced frame.
    void observeFrame(const PianocorderFrame &frame);
    void setProgress(int percent) { song.progress = percent; }
    void setElapsedSeconds(unsigned seconds) { song.elapsedSeconds = seconds; }
    // The remote's information button: announcement, time, elapsed time in turn.
    void requestInfo();
    // The remote's message button: the user's text.
    void requestUserText() { userTextRequested = true; }
    uint8_t nextDisplayByte();
    // Lays out one lyric line for the time until the next one; returns the milliseconds planned
    // (0 when the line does not fit and nothing was queued).
    double composeLyricLine(std::string_view text, int allowedMs);
    // Fills a pause between lyric lines (midSong false after the last line).
    void fillGap(int ms, bool midSong);
    // Thanks the singer after the last lyric line, with the time left.
    void praise(int ms);
    void stopSong() { song.active = false; }
    void clearQueue() { out.clear(); }

    // --- For tests and tools ---
    void seedRandom(uint32_t seed) { random.seed(seed); }
    void setErrorReporter(ErrorReporter reporter) { reportError = std::move(reporter); }
    const LedSong &songState() const { return song; }
    LedSong &songState() { return song; }
    const LedOutput &output() const { return out; }
    LedOutput &output() { return out; }
    // Activity over the history: 3 x key changes + mean volume.
    int currentActivity() const;
    // Runs one generator as a pick would (now and local time refreshed first).
    bool runGenerator(MessageId id, bool forced);

  private:
    MessageContext context();
    // The last local time worked out, for the wall-clock second it belongs to.
    bool localTimeKnown = false;
    std::int64_t localTimeSeconds = 0;
    std::tm localTime{};
    void idleContent();
    bool pick(std::span<const MessageEntry> list, bool forced);
    // defineAccents for a text already in panel bytes.
    void definePanelAccents(std::string_view panelText);
    void keyboardDisplay();
    void putKeyboardCodes();

    platform::Clock &clock;
    LedSharedState &shared;
    LedRandom random;
    LedOutput out;
    LedSong song;
    ErrorReporter reportError;

    bool infoRequested = false;
    bool userTextRequested = false;

    std::array<uint8_t, HISTORY_FRAMES> changeRing{};
    std::array<uint8_t, HISTORY_FRAMES> volumeRing{};
    int ringIndex = 0;
    int changeSum = 0; // running sums of the rings
    int volumeSum = 0;
    PianocorderFrame previousFrame{};
    std::array<uint8_t, 10> keyAccumulator{};
    std::array<uint8_t, KEYBOARD_CODES> shownCodes{};
    std::array<bool, ACCENT_COUNT> accentDefined{};
};
