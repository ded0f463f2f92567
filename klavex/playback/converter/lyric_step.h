// The lyric step of an event song with lyrics: reads the song's second reader ahead phrase by
// phrase and hands each phrase to the display composer when it is due, with the time it is sung
// over; fills the pauses between phrases and thanks the singer at the end.
#pragma once

#include "klavex/playback/readers/song_event.h"

#include <cstdint>
#include <string>

class LedComposer;
class SongReader;

class LyricStep {
  public:
    // Before the song's first frame: everything back to its start, with a 150 ms first pause.
    void start(SongReader &displayReader);
    // After the display reader was sought: as start, but with a 750 ms first pause and the '@'
    // header state kept.
    void restartAfterSeek(SongReader &displayReader);
    // After the display reader's tempo changed: the times still to wait follow the new tempo.
    void followTempo(SongReader &displayReader);
    // Once per frame, before the frame's display byte is taken. All lyric times are milliseconds
    // of playing time at the display reader's tempo; frameMs is the playing time of one frame.
    void step(SongReader &displayReader, LedComposer &composer, double frameMs);

    const std::string &phrase() const { return lyricPhrase; }

  private:
    enum class State { reading = 0, readerAtEnd = 1, endHandedOver = 2 };

    void reset(SongReader &displayReader, double firstPause);
    void renewMsPerTick(SongReader &displayReader);
    void buildPhrase(SongReader &displayReader);
    // Appends the text from from on to the phrase; answers the offset just after a line break that
    // ended the phrase, or 0 when the whole text was taken.
    uint16_t appendText(const uint8_t *text, uint16_t length, uint16_t from);
    void reportDisplayTooLong(double displayMs);

    std::string lyricPhrase;
    double phraseWaitMs = 0;
    double phraseSpanMs = 0;
    double phraseDisplayMs = 0;
    double firstPauseMs = 150;
    double endWaitMs = 0;
    double lyricCarryMs = 0;
    State lyricState = State::reading;
    bool headerSeen = false;
    double msPerTick = 0;
    SongEvent current{};
    // Where the next phrase goes on in the current event's text after a line break, or 0.
    uint16_t textResumeOffset = 0;
    // Phrase building: the last byte met that was not a space, and whether the last appended byte
    // was a space.
    int rememberedByte = -1;
    bool lastWasSpace = false;
};
