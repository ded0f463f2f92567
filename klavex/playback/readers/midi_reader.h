// Standard MIDI files, type 0 and 1 (also karaoke .kar files).
#pragma once

#include "klavex/playback/readers/song_reader.h"

#include <cstdint>
#include <string>

class MidiFileReader : public SongReader {
  public:
    MidiFileReader();
    ~MidiFileReader() override;

    ReaderResult open(const char *path) override;
    void close() override;
    ReaderResult rewind() override;
    uint32_t ticksPerBeat() override { return division; }
    void setTempoPercent(int32_t percent) override;
    ReaderResult nextEvent(SongEvent &event) override;
    int32_t progressPercent() override;
    const char *title() override { return hasTitle ? titleText.c_str() : nullptr; }
    uint32_t durationMs() override { return duration; }
    const char *typeName() override { return "Standard MIDI file"; }

    uint16_t format() const { return fileFormat; }
    uint16_t trackCount() const { return tracks; }

  private:
    struct TrackCursor {
        uint32_t position;     // read position in the image
        uint32_t chunkStart;   // first event byte of the chunk
        uint32_t chunkLength;  // declared length
        uint8_t runningStatus; // 0x90 after reset
        uint8_t runningCount;  // 2 after reset
        uint8_t buffer[2];     // data bytes of the current channel message
        bool ended;            // End of Track read, or the chunk ran out
        bool deltaPeeked;      // nextDelta / deltaEnd hold the decoded delta at position
        uint32_t nextDelta;
        uint32_t deltaEnd;
    };

    enum class Peek { Ready, TrackEnded, Damaged };

    Peek peekDelta(TrackCursor &cursor);
    // Reads the event after the peeked delta; false when it does not fit in the chunk.
    Peek readEvent(TrackCursor &cursor, SongEvent &event, uint32_t &consumed);
    void recomputeTiming();
    void freeCursors();

    uint8_t *image;
    uint32_t imageSize;
    uint16_t fileFormat;
    uint16_t tracks;
    uint16_t division;
    TrackCursor *cursors;
    uint32_t *pendingTicks;
    std::string titleText;
    bool hasTitle;
    uint32_t duration;
    uint64_t totalTrackBytes;
    uint64_t consumedBytes;
    uint32_t maxDeltaTicks;
    int32_t currentBpm;          // 0 when the tempo is not a whole number of beats per minute
    uint32_t currentTempoMicros; // microseconds per quarter note
    bool damaged;
    bool ended;
};
