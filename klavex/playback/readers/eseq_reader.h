// Yamaha ESEQ song files (.fil, .esq, .evt): one stream of event bytes played section by section.
#pragma once

#include "klavex/playback/readers/song_reader.h"

#include <cstdint>
#include <memory>
#include <string>

// Holds the whole event data in memory from open to close and decodes it one event at a time, so
// rewind needs no file access.
class EseqFileReader : public SongReader {
  public:
    EseqFileReader();
    ~EseqFileReader() override;

    ReaderResult open(const char *path) override;
    void close() override;
    ReaderResult rewind() override;
    uint32_t ticksPerBeat() override { return currentTicksPerBeat; }
    void setTempoPercent(int32_t percent) override;
    ReaderResult nextEvent(SongEvent &event) override;
    int32_t progressPercent() override;
    // An open song without a title gives an empty string; null means that no song is open.
    const char *title() override { return isOpen ? titleText.c_str() : nullptr; }
    uint32_t durationMs() override { return duration; }
    const char *typeName() override { return "Yamaha ESEQ file"; }

    // The title repair applied to the 32 title bytes of an 80-byte information block.
    static std::string repairTitle(const uint8_t *titleBytes);

  private:
    // End is the regular end of the song, Error a malformed or cut-off event.
    enum class Step { Event, End, Error };

    Step decodeEvent(SongEvent &event, uint64_t &delta, bool &isTempo);
    void resetDecoder();
    void recomputeTiming();

    std::unique_ptr<uint8_t[]> info;
    uint32_t infoSize;
    std::unique_ptr<uint8_t[]> events;
    uint32_t eventSize;
    std::string titleText;
    uint32_t duration;
    bool isOpen;

    // Decoder state.
    uint32_t position;
    bool playing;
    // Counts section ends met, compared with the header's sectionCount to find the last one.
    uint32_t sectionsDone;
    uint32_t sectionCount;
    uint32_t startBpm;
    // The tempo last decoded; nextEvent copies it to currentBpm once the tempo event has been
    // stamped with the old one.
    uint32_t decoderBpm;
    uint32_t signatureNumerator;
    uint32_t signatureExponent;
    uint8_t messageBuffer[2];

    uint32_t currentBpm;
    uint32_t currentTicksPerBeat;
    uint32_t maxDeltaTicks;
    bool damaged;
    bool ended;
};
