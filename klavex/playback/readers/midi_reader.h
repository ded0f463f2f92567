// Standard MIDI files, type 0 and 1 (also karaoke .kar files).
#pragma once

#include "klavex/playback/readers/song_reader.h"
#include "klavex/playback/readers/sounding_programs.h"

#include <cstdint>
#include <memory>
#include <string>

class MidiFileReader final : public SongReader {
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

    // The programs in force at the song's notes, as the open-time scan found them; null when a
    // channel was muted at open or the scan left them to the merged stream.
    const SoundingPrograms *soundingPrograms() const { return soundingKnown ? &sounding : nullptr; }
    uint16_t format() const { return fileFormat; }
    uint16_t trackCount() const { return tracks; }

  private:
    struct TrackCursor {
        uint32_t position;     // read position in the image (start of the next event's delta)
        uint32_t deltaEnd;     // where the next event's status or data begins
        uint32_t chunkStart;   // first event byte of the chunk
        uint32_t chunkEnd;     // chunk start plus its declared length
        uint8_t runningStatus; // 0x90 after reset
        uint8_t runningCount;  // 2 after reset
        uint8_t buffer[2];     // data bytes of the current channel message
        bool ended;            // End of Track read, or the chunk ran out
    };

    // Decodes the delta at the cursor's position and returns the track's tournament key for its
    // next event; a chunk that runs out gives the ended key. A delta longer than four bytes makes
    // the next call damaged.
    uint64_t peekDelta(uint32_t track);
    // Gives the winning track (the one whose event was just read) a new key and plays its path
    // up the tournament again.
    void replay(uint32_t track, uint64_t key);
    void endTrack(uint32_t track) { replay(track, endedKey(track)); }
    // The track whose next event comes first, ties going to the lowest track; none left gives
    // earliestTicks UINT64_MAX.
    uint32_t earliestTrack(uint64_t &earliestTicks) const;
    uint64_t keyFor(uint32_t track, uint64_t ticks) const {
        return (uint64_t(ticks - timeBase) << 32) | track;
    }
    static uint64_t endedKey(uint32_t track) { return (uint64_t(ENDED_OFFSET) << 32) | track; }
    // Moves timeBase up to songTicks when the offsets grow large.
    void rebaseTimes();
    // Handles every case; nextEvent itself takes the common one (a short message of an unmuted
    // channel well inside its chunk) and leaves the rest to this.
    ReaderResult nextEventGeneral(SongEvent &event);
    void recomputeTiming();
    // Takes the tempo of a Set Tempo payload of at least three bytes and recomputes timing.
    void applyTempo(const uint8_t *payload);
    // The open-time duration and title without merging the tracks, where that gives the same
    // result as the full scan; false leaves them to the full scan.
    bool quickScan();
    void freeCursors();

    static constexpr uint32_t ENDED_OFFSET = 0xFFFFFFFFu;

    // The whole file, and the image: its track chunks, which follow the header chunk.
    std::unique_ptr<uint8_t[]> fileBytes;
    const uint8_t *image;
    uint32_t imageSize;
    uint16_t fileFormat;
    uint16_t tracks;
    uint16_t division;
    std::unique_ptr<TrackCursor[]> cursors;
    // A loser tree over the tracks' next events. A key is the event's time as an offset from
    // timeBase in the high half and the track in the low half, so the smallest key is the earliest
    // event and ties go to the lowest track; an ended track's offset is ENDED_OFFSET. Entry 0 holds
    // the winner, entries 1..leafCount-1 the loser of each match; leaf i sits below entry
    // (leafCount + i) / 2, leafCount being the track count rounded up to a power of two and the
    // spare leaves ended. The ticks a track has pending, the time passed since its last event, are
    // songTicks minus its last event's time, so the earliest next event is the one with the
    // smallest delta minus pending ticks. Offsets stay below 2^31: a delta is below 2^28 and
    // timeBase follows songTicks.
    std::unique_ptr<uint64_t[]> tournament;
    uint32_t leafCount;
    uint64_t timeBase;
    uint64_t songTicks; // absolute tick of the last event taken from any track
    std::string titleText;
    bool hasTitle;
    SoundingPrograms sounding;
    bool soundingKnown;
    uint32_t duration;
    uint64_t totalTrackBytes;
    uint64_t consumedBytes;
    uint32_t maxDeltaTicks;
    // maxDeltaTicks capped at the largest delta: a larger advance can only be an ended winner.
    uint32_t fastAdvanceLimit;
    int32_t currentBpm;          // 0 when the tempo is not a whole number of beats per minute
    uint32_t currentTempoMicros; // microseconds per quarter note
    bool damaged;
    bool damageAhead; // a delta or length of more than four bytes was met
    bool ended;
};
