// Lyric phrases: reading ahead, timing and handing them to the display composer.
#include "klavex/playback/converter/lyric_step.h"

#include "klavex/display/composer/led_composer.h"
#include "klavex/playback/readers/song_reader.h"
#include "platform/messagebox/message_box.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {
constexpr double OPEN_FIRST_PAUSE_MS = 150;
constexpr double SEEK_FIRST_PAUSE_MS = 750;
// A phrase whose next text is further away than this ends, with two seconds to sing it.
constexpr double PHRASE_GAP_LIMIT_MS = 5000;
constexpr double PHRASE_GAP_SPAN_MS = 2000;
constexpr const char *PHRASE_END_BYTES = ",!:.?";
constexpr size_t DISPLAY_TOO_LONG_TEXT_SIZE = 1000;
} // namespace

// An '@' text changes how the rest of the song is read, so only a new song forgets it;
// restartAfterSeek keeps headerSeen.
void LyricStep::start(SongReader &displayReader) {
    headerSeen = false;
    reset(displayReader, OPEN_FIRST_PAUSE_MS);
}

void LyricStep::restartAfterSeek(SongReader &displayReader) {
    reset(displayReader, SEEK_FIRST_PAUSE_MS);
}

void LyricStep::reset(SongReader &displayReader, double firstPause) {
    lyricState = State::reading;
    current = SongEvent{};
    // The offset points into the text of current, so the two must be cleared together.
    textResumeOffset = 0;
    lyricPhrase.clear();
    phraseWaitMs = lyricCarryMs = phraseDisplayMs = 0;
    phraseSpanMs = endWaitMs = 0;
    firstPauseMs = firstPause;
    renewMsPerTick(displayReader);
}

// At 500 ticks a second a tick lasts 2 ms. Without a usable rate the value is 0, so deltas count
// as no time and followTempo leaves the waits alone.
void LyricStep::renewMsPerTick(SongReader &displayReader) {
    double ticksPerSecond = displayReader.ticksPerSecond();
    msPerTick = ticksPerSecond > 0 ? 1000.0 / ticksPerSecond : 0.0;
}

void LyricStep::followTempo(SongReader &displayReader) {
    const double oldMsPerTick = msPerTick;
    renewMsPerTick(displayReader);
    if (oldMsPerTick <= 0 || msPerTick <= 0)
        return;
    // The waits are already in milliseconds, so they must be rescaled: going from 2 ms to 1 ms a
    // tick turns a 600 ms wait into 300.
    const double scale = msPerTick / oldMsPerTick;
    phraseWaitMs *= scale;
    phraseSpanMs *= scale;
    lyricCarryMs *= scale;
    endWaitMs *= scale;
}

// Counts a waiting phrase down by one frame per call; once it is due, hands it to the composer and
// reads the next one in the same call.
void LyricStep::step(SongReader &displayReader, LedComposer &composer, double frameMs) {
    if (!lyricPhrase.empty()) {
        if (phraseWaitMs > frameMs) {
            phraseWaitMs -= frameMs;
            return;
        }
        double displayMs = composer.composeLyricLine(lyricPhrase, static_cast<int>(phraseSpanMs));
        phraseDisplayMs = displayMs;
        if (displayMs > phraseSpanMs)
            reportDisplayTooLong(displayMs);
        lyricPhrase.clear();
    }
    // Reached only when no phrase is waiting, so the last line goes out before the praise; the new
    // state makes it happen once.
    if (lyricState == State::readerAtEnd) {
        composer.praise(static_cast<int>(endWaitMs));
        lyricState = State::endHandedOver;
    }
    if (lyricState != State::reading)
        return;
    buildPhrase(displayReader);
    if (lyricState != State::reading)
        return;
    double firstPause = firstPauseMs;
    if (firstPause > 0) {
        // A pause longer than the wait stays whole for the next phrase. With 150 ms, a wait of 100
        // becomes 0 and a following wait of 400 becomes 250, which spends the pause.
        if (firstPause > phraseWaitMs) {
            phraseWaitMs = 0;
        } else {
            phraseWaitMs -= firstPause;
            firstPauseMs = 0;
        }
        if (phraseSpanMs > firstPause)
            phraseSpanMs -= firstPause;
    }
    // phraseDisplayMs still belongs to the line handed over before: a 3000 ms wait after a line of
    // 1200 ms leaves 1800 to fill.
    if (phraseWaitMs - phraseDisplayMs > 0)
        composer.fillGap(static_cast<int>(phraseWaitMs - phraseDisplayMs), true);
}

void LyricStep::reportDisplayTooLong(double displayMs) {
    char text[DISPLAY_TOO_LONG_TEXT_SIZE];
    std::snprintf(
        text, sizeof text,
        "PLEASE SEND VESKO THE FILE THAT CAUSED THIS PROBLEM!\r\n\r\nallowed ms: %.1f  display ms: %.1f  %s",
        phraseSpanMs, displayMs, lyricPhrase.c_str());
    platform::showMessageBox(text, "DISPLAY TIME TOO LONG", platform::MESSAGEBOX_OK);
}

// Returns 0 when the text is used up, else the offset just past the line break that ended the
// phrase. For "la", a carriage return and "di" that is 3, and the next call resumes there with
// "di".
uint16_t LyricStep::appendText(const uint8_t *text, uint16_t length, uint16_t from) {
    uint16_t i = from;
    while (from == 0 && i < length && (text[i] == '/' || text[i] == '\\'))
        i++;
    for (; i < length; i++) {
        uint8_t c = text[i];
        if (c == '_')
            c = ' ';
        // A line break ends a phrase that has text; the text after it begins the next one.
        if (c == '\r' || c == '\n') {
            if (!lyricPhrase.empty())
                return static_cast<uint16_t>(i + 1);
            continue;
        }
        if (c >= 0x20 && c != 0x7F) {
            bool space = c == ' ';
            if (!(space && lastWasSpace)) {
                lyricPhrase.push_back(static_cast<char>(c));
                lastWasSpace = space;
            }
        }
        // Spaces are passed over, so a full stop followed by a space still ends the phrase.
        if (c != ' ')
            rememberedByte = c;
    }
    return 0;
}

void LyricStep::buildPhrase(SongReader &displayReader) {
    const double carryAtStart = lyricCarryMs;
    phraseWaitMs = lyricCarryMs;
    phraseSpanMs = 0;
    endWaitMs = 0;
    lyricPhrase.clear();
    double sinceText = 0; // s
    double total = 0;     // t
    double delta = 0;     // d
    rememberedByte = -1;
    lastWasSpace = false;
    for (;;) {
        if (lyricState != State::reading)
            break;
        delta = current.deltaTicks * msPerTick;
        if (lyricPhrase.empty()) {
            phraseWaitMs += delta;
        } else {
            sinceText += delta;
            total += delta;
        }
        if (!lyricPhrase.empty() && sinceText > PHRASE_GAP_LIMIT_MS) {
            phraseSpanMs += PHRASE_GAP_SPAN_MS;
            break;
        }

        if (current.kind == SONG_EVENT_META) {
            bool isText = false;
            // The new rate is taken only after this event's own delta was measured at the old one.
            if (current.status == META_SET_TEMPO)
                renewMsPerTick(displayReader);
            else if (current.status == META_LYRIC)
                isText = !headerSeen;
            else if (current.status == META_TEXT)
                isText = true;
            if (isText && current.data != nullptr && current.length > 0) {
                const uint16_t from = textResumeOffset;
                textResumeOffset = 0;
                uint8_t first = current.data[0];
                if (from == 0 && first == '@') {
                    headerSeen = true;
                } else if (from == 0 && !lyricPhrase.empty() && (first == '/' || first == '\\')) {
                    phraseSpanMs += sinceText - delta;
                    break;
                } else {
                    // After a line break the event stays current, so the next phrase reads it on.
                    textResumeOffset = appendText(current.data, current.length, from);
                    // A phrase ended by a line break is sung over the time read so far, as one
                    // ended by the next text.
                    phraseSpanMs += sinceText;
                    if (textResumeOffset != 0)
                        break;
                    sinceText = delta = 0;
                }
            }
        }

        current = SongEvent{};
        ReaderResult result = displayReader.nextEvent(current);
        if (result != READER_OK) {
            // The end, a damaged file or any other refusal: the reader has nothing more to give.
            lyricState = State::readerAtEnd;
            endWaitMs = current.deltaTicks * msPerTick + sinceText + carryAtStart;
        }
        // strchr also matches the terminating zero, so the test above 0 keeps a zero byte, and the
        // -1 for no byte yet, from ending the phrase.
        if (!headerSeen && rememberedByte > 0 && std::strchr(PHRASE_END_BYTES, rememberedByte) != nullptr)
            break;
    }
    // The pending event's delta is left out because the next call adds it again. Texts 300 ms
    // apart, then a slash text 500 ms later, give total 800 and carry 300, so the next wait is 300
    // + 500 = 800. If a line break splits the text that opened the phrase, total is 0 and the
    // negative carry cancels that delta.
    lyricCarryMs = total - delta;
}
