// SongReader: pull parser over a song file held whole in memory, one time-ordered event at a time.
#pragma once

#include "klavex/playback/readers/song_event.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// Song files larger than this are refused before anything is allocated.
inline constexpr uint32_t MAX_SONG_FILE_BYTES = 64u * 1024u * 1024u;

class ChannelChase;

class SongReader {
  public:
    SongReader();
    // Concrete readers close their file in their own destructor.
    virtual ~SongReader();

    virtual ReaderResult open(const char *path) = 0;
    // Frees the file image, the decoder state and the title.
    virtual void close() = 0;
    // Back to the first event, tempo back to the file's start tempo.
    virtual ReaderResult rewind() = 0;
    // Time base of the ticks.
    virtual uint32_t ticksPerBeat() = 0;
    // Rewinds, then passes over the events before ms (their tempo changes apply). The first event at
    // or after ms is held back: the next nextEvent delivers it, with the ticks left from ms to it.
    virtual void seekMs(uint32_t ms);
    // The same seek; chase gathers each channel's sound from the events passed over.
    void seekMs(uint32_t ms, ChannelChase &chase);
    // 1..1000 replaces the percentage, other values are ignored; timing is recomputed either way.
    virtual void setTempoPercent(int32_t percent) = 0;
    // Channels 0..15; other values are ignored.
    virtual void muteChannel(int32_t channel);
    virtual void unmuteChannel(int32_t channel);
    // READER_OK with the event filled, READER_END, or READER_DAMAGED.
    virtual ReaderResult nextEvent(SongEvent &event) = 0;
    virtual int32_t progressPercent() = 0;
    virtual const char *title() = 0;
    // Song length at the tempo percentage in force when it was opened.
    virtual uint32_t durationMs() = 0;
    virtual const char *typeName() = 0;

    // Current ticks per second; after nextEvent it reflects a tempo change the event carried. While
    // a seek holds an event back, the rate in force before that event.
    double ticksPerSecond() const {
        return eventHeld ? heldRateBefore * tempoPercent / heldTempoPercent : currentTicksPerSecond;
    }
    // True when the song has a lyric meta event or a text meta event starting with '@'.
    // Leaves the reader rewound.
    bool hasLyrics();

    bool isMuted(int32_t channel) const { return channel >= 0 && channel < 16 && muted[channel]; }
    int32_t getTempoPercent() const { return tempoPercent; }

    SongReader(const SongReader &) = delete;
    SongReader &operator=(const SongReader &) = delete;

  protected:
    // Open-time scan: rewinds and reads every event, summing their times. With a title target, the
    // first track name met while no time has passed is stored there. Returns the rounded milliseconds.
    uint32_t scanDuration(std::string *titleTarget, bool *titleFound) {
        return scanSongDuration(*this, titleTarget, titleFound);
    }
    // The same scan for a reader class known at compile time, so a final reader's nextEvent is
    // called directly and can be inlined into the loop.
    template <class Reader>
    static uint32_t scanSongDuration(Reader &reader, std::string *titleTarget, bool *titleFound);

    // One day at the current tempo, in ticks, saturated to 32 bits.
    static uint32_t maxDeltaFor(double ticksPerSecond);

    // Hands out the event a seek held back; false when there is none. Concrete readers call it
    // first in nextEvent.
    bool takeHeldEvent(SongEvent &event) {
        if (!eventHeld)
            return false;
        event = heldEvent;
        eventHeld = false;
        return true;
    }
    bool hasHeldEvent() const { return eventHeld; }
    // Rewinding and closing forget a held event.
    void dropHeldEvent() { eventHeld = false; }

    bool muted[16];
    int32_t tempoPercent;
    double currentTicksPerSecond;
    uint32_t maxDeltaSeconds;

  private:
    void seekTo(uint32_t ms, ChannelChase *chase);

    // The event seekMs stopped before; its data stays valid since nothing was read after it.
    SongEvent heldEvent;
    double heldRateBefore;    // ticks per second before the held event, at heldTempoPercent
    int32_t heldTempoPercent; // the percentage when the event was held
    bool eventHeld;
};

template <class Reader>
uint32_t SongReader::scanSongDuration(Reader &reader, std::string *titleTarget, bool *titleFound) {
    double totalMs = 0.0;
    uint64_t totalTicks = 0;
    if (titleFound)
        *titleFound = false;
    if (reader.rewind() == READER_OK) {
        // Ticks are summed while the rate stays the same and turned into time when it changes.
        double rate = reader.ticksPerSecond();
        uint64_t ticksAtRate = 0;
        SongEvent event;
        while (reader.nextEvent(event) == READER_OK) {
            // Each delta runs at the rate in force before its event, a tempo change's own included.
            ticksAtRate += event.deltaTicks;
            totalTicks += event.deltaTicks;
            if (reader.ticksPerSecond() != rate) [[unlikely]] {
                if (rate > 0.0)
                    totalMs += double(ticksAtRate) * 1000.0 / rate;
                rate = reader.ticksPerSecond();
                ticksAtRate = 0;
            }
            if (totalTicks == 0 && event.kind == SONG_EVENT_META && event.status == META_TRACK_NAME &&
                titleTarget && titleFound && !*titleFound) {
                const char *text = reinterpret_cast<const char *>(event.data);
                size_t length = event.data ? strnlen(text, event.length) : 0;
                titleTarget->assign(text ? text : "", length);
                *titleFound = true;
            }
        }
        if (rate > 0.0)
            totalMs += double(ticksAtRate) * 1000.0 / rate;
    }
    double rounded = std::round(totalMs);
    if (rounded >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rounded);
}
