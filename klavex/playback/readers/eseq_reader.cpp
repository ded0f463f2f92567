// Yamaha ESEQ reader: decodes the single event stream, playing only the parts inside sections.
#include "klavex/playback/readers/eseq_reader.h"

#include "klavex/playback/readers/song_file.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint32_t HEADER_SIZE = 39;
constexpr uint32_t TITLED_INFO_SIZE = 80;
constexpr uint32_t TITLE_OFFSET = 48;
constexpr uint32_t TITLE_BYTES = 32;

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment;
// open reads from the odd offset 27.
uint32_t littleEndian32(const uint8_t *bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

// Tempo codes: 0 is 120 beats per minute, any other value c is c + 29.
uint32_t tempoFromCode(uint8_t code) {
    return code == 0 ? 120 : uint32_t(code) + 29;
}

// Data bytes of a channel message 0x80..0xEF.
uint32_t channelDataBytes(uint8_t status) {
    // The result is 1 or 2, which is what lets channelMessage copy into the two-byte messageBuffer
    // without a further check.
    uint8_t high = status & 0xF0;
    return high == 0xC0 || high == 0xD0 ? 1 : 2;
}

} // namespace

// Starts closed and ended, so nextEvent has nothing to decode until open succeeds.
EseqFileReader::EseqFileReader()
    : infoSize(0), eventSize(0), duration(0), isOpen(false), position(0), playing(false), sectionsDone(0),
      sectionCount(0), startBpm(120), decoderBpm(120), signatureNumerator(4),
      signatureExponent(2), messageBuffer{0, 0}, currentBpm(120), currentTicksPerBeat(384), maxDeltaTicks(0),
      damaged(false), ended(true) {}

EseqFileReader::~EseqFileReader() {
    close();
}

// Also the way out of a failed open. Sysex events point straight into events, so their data must
// not be used after this. With eventSize 0, progressPercent gives 0.
void EseqFileReader::close() {
    info.reset();
    events.reset();
    infoSize = 0;
    eventSize = 0;
    titleText.clear();
    isOpen = false;
    ended = true;
    dropHeldEvent();
}

// Runs of spaces shrink to one and the text ends at the first zero byte. Halves "MOONLIGHT SONATA"
// (16 characters) and "FIRST" would otherwise run together; they give "MOONLIGHT SONATA FIRST".
std::string EseqFileReader::repairTitle(const uint8_t *titleBytes) {
    std::string result;
    for (uint32_t index = 0; index < TITLE_BYTES; ++index) {
        char character = static_cast<char>(titleBytes[index]);
        if (character == ' ' && (result.empty() || result.back() == ' ')) {
            // A space at the start or after a space is dropped.
        } else {
            result.push_back(character);
        }
        // The two 16-character halves are joined by one space when neither side has one.
        if (index == 15 && titleBytes[15] != ' ' && titleBytes[16] != ' ' && titleBytes[16] != 0)
            result.push_back(' ');
    }
    // One removal is enough, since two spaces never stand side by side in result.
    if (!result.empty() && result.back() == ' ')
        result.pop_back();
    size_t zero = result.find('\0');
    if (zero != std::string::npos)
        result.resize(zero);
    return result;
}

// Reads header, information block and event data in file order, with no seeking. isOpen is set
// only after all of them are in memory, so a failure on the way leaves the reader closed.
ReaderResult EseqFileReader::open(const char *path) {
    close();
    SongFile file(path);
    if (!file.isOpen())
        return READER_CANNOT_OPEN;
    uint8_t header[HEADER_SIZE];
    if (!file.read(header, HEADER_SIZE))
        return READER_CANNOT_READ;
    if (std::memcmp(header + 7, "COM-ESEQ", 8) != 0)
        return READER_WRONG_FORMAT;
    sectionCount = header[35];
    startBpm = tempoFromCode(header[36]);
    uint32_t size = file.size();
    if (size > MAX_SONG_FILE_BYTES)
        return READER_OUT_OF_MEMORY;
    // The size test comes first so that the subtraction can't wrap. For a file of 200 bytes, a
    // block of 80 leaves 200 - 39 - 80 = 81 event bytes; a block of 161 would leave none and is
    // refused.
    uint32_t blockSize = littleEndian32(header + 27);
    // The event data must hold at least one byte.
    if (size < HEADER_SIZE || uint64_t(blockSize) >= uint64_t(size) - HEADER_SIZE)
        return READER_DAMAGED;
    uint32_t dataSize = size - HEADER_SIZE - blockSize;

    // The nothrow form gives null when memory runs out, which becomes a result code instead of an
    // exception.
    info.reset(new (std::nothrow) uint8_t[size_t(blockSize) + 1]);
    events.reset(new (std::nothrow) uint8_t[dataSize]);
    if (!info || !events) {
        close();
        return READER_OUT_OF_MEMORY;
    }
    infoSize = blockSize;
    eventSize = dataSize;
    if (!file.read(info.get(), infoSize) || !file.read(events.get(), eventSize)) {
        close();
        return READER_DAMAGED;
    }
    // Only a block of exactly 80 bytes is read for a tempo and a title. Its tempo replaces the
    // header's, and the title's 32 bytes at offset 48 end right at the block's end.
    if (infoSize == TITLED_INFO_SIZE) {
        startBpm = tempoFromCode(info[12]);
        titleText = repairTitle(info.get() + TITLE_OFFSET);
    }
    resetDecoder();
    file.close();

    // The state nextEvent tests is set before the duration scan; the closing rewind then puts the
    // decoder back at the start, wherever the scan left it.
    isOpen = true;
    currentTicksPerBeat = 1536;
    damaged = false;
    ended = false;
    duration = scanDuration(nullptr, nullptr);
    return rewind();
}

// Resets the decoding side only; currentBpm and the tick rate are left to rewind. Exponent 2
// stands for quarter notes.
void EseqFileReader::resetDecoder() {
    position = 0;
    playing = false;
    sectionsDone = 0;
    decoderBpm = startBpm;
    signatureNumerator = 4;
    signatureExponent = 2;
}

// Must run after each change of currentBpm or tempoPercent, as the rate and the delta limit are
// both derived here. The exponent test is needed because shifting a 32-bit value by 32 or more is
// undefined.
void EseqFileReader::recomputeTiming() {
    // 1536 ticks per whole note; exponents past the width of the value leave no ticks at all.
    currentTicksPerBeat = signatureExponent < 32 ? 1536u >> signatureExponent : 0;
    // The divisor is 60 seconds times 100 percent: 120 beats at 100 percent with 384 ticks per
    // beat give 768 ticks per second.
    currentTicksPerSecond = double(currentBpm) * tempoPercent * currentTicksPerBeat / 6000.0;
    maxDeltaTicks = maxDeltaFor(currentTicksPerSecond);
}

// A percentage outside 1..1000 keeps the previous one.
void EseqFileReader::setTempoPercent(int32_t percent) {
    if (percent >= 1 && percent <= 1000)
        tempoPercent = percent;
    recomputeTiming();
}

ReaderResult EseqFileReader::rewind() {
    dropHeldEvent();
    if (!isOpen)
        return READER_CANNOT_READ;
    resetDecoder();
    currentBpm = startBpm;
    ended = false;
    recomputeTiming();
    return READER_OK;
}

// Runs through the bytes until one yields an event, adding up the time bytes met on the way in
// delta. Channel data lies in messageBuffer, which the next channel message overwrites, so a
// caller must use or copy it before then.
EseqFileReader::Step EseqFileReader::decodeEvent(SongEvent &event, uint64_t &delta, bool &isTempo) {
    delta = 0;
    isTempo = false;
    // Takes a parameter byte of 0..127; false when it is missing or has the top bit set.
    auto parameter = [this](uint32_t &value) {
        // A byte with the top bit set is refused but not consumed.
        if (position >= eventSize || events[position] & 0x80)
            return false;
        value = events[position++];
        return true;
    };
    auto anyByte = [this](uint32_t &value) {
        if (position >= eventSize)
            return false;
        value = events[position++];
        return true;
    };
    // A channel message whose status was just taken; its data bytes follow.
    auto channelMessage = [&](uint8_t status) {
        uint32_t count = channelDataBytes(status);
        // position never exceeds eventSize, so the subtraction can't wrap.
        if (count > eventSize - position) {
            position = eventSize; // the bytes read stay consumed
            return Step::Error;
        }
        std::memcpy(messageBuffer, events.get() + position, count);
        position += count;
        event.kind = SONG_EVENT_CHANNEL;
        event.status = status;
        event.data = messageBuffer;
        event.length = static_cast<uint16_t>(count);
        return Step::Event;
    };

    for (;;) {
        if (position >= eventSize)
            return Step::End;
        uint8_t byte = events[position++];
        // Between sections every byte is skipped, whatever it would mean inside one.
        if (!playing && byte != 0xF1)
            continue;
        uint32_t first = 0;
        uint32_t second = 0;
        // There is no running status here: a data byte where a status is due is an error.
        if (byte < 0x80)
            return Step::Error;
        if (byte < 0xF0)
            return channelMessage(byte);
        switch (byte) {
        case 0xF0: {
            const uint8_t *start = events.get() + position;
            const void *terminator = std::memchr(start, 0xF7, eventSize - position);
            if (!terminator) {
                position = eventSize;
                return Step::Error;
            }
            // The length counts the closing 0xF7 but not the opening 0xF0: F0 43 10 F7 gives 3.
            // position passes the whole message even when the event's length is cut to 65535.
            uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t *>(terminator) - start) + 1;
            position += length;
            event.kind = SONG_EVENT_SYSEX;
            event.status = 0xF0;
            event.data = start;
            event.length = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
            return Step::Event;
        }
        case 0xF1:
            // With a count of 2, a section start after two finished sections ends the song; with a
            // count of 0, one after the first finished section does.
            if (sectionsDone != 0 && (sectionsDone == sectionCount || sectionCount == 0))
                return Step::End;
            if (!anyByte(first))
                return Step::Error;
            playing = true;
            continue;
        case 0xF2:
            playing = false;
            ++sectionsDone;
            // The last counted section yields an End of Track event. A count of 0 never matches,
            // so such a song ends without one.
            if (sectionsDone == sectionCount) {
                event.kind = SONG_EVENT_META;
                event.status = META_END_OF_TRACK;
                event.data = nullptr;
                event.length = 0;
                return Step::Event;
            }
            continue;
        case 0xF3:
            if (!parameter(first))
                return Step::Error;
            delta += first;
            continue;
        case 0xF4:
            if (!parameter(first) || !parameter(second))
                return Step::Error;
            // Low seven bits come first: F4 10 02 adds 16 + 128 * 2 = 272 ticks.
            delta += first + 128 * second;
            continue;
        case 0xF7:
            event.kind = SONG_EVENT_CHANNEL;
            event.status = 0xF7;
            event.data = messageBuffer;
            event.length = 0;
            return Step::Event;
        case 0xF9:
            if (!anyByte(first) || !anyByte(second))
                return Step::Error;
            signatureNumerator = first;
            // Takes effect on the tick rate at the next recomputeTiming; exponent 3 then gives 192
            // ticks per beat.
            signatureExponent = second;
            continue;
        case 0xFB:
            if (!parameter(first) || !parameter(second))
                return Step::Error;
            // The value is in thousandths of startBpm, not of the current tempo, so changes don't
            // build on each other. FB 74 03 is 116 + 384 = 500, which halves 120 to 60. The
            // division drops fractions and can give 0.
            decoderBpm = (first + 128 * second) * startBpm / 1000;
            isTempo = true;
            event.kind = SONG_EVENT_META;
            event.status = META_SET_TEMPO;
            event.data = nullptr;
            event.length = 0;
            return Step::Event;
        case 0xFE:
            // Escape: the next byte is the status of a channel message.
            if (position >= eventSize || events[position] < 0x80 || events[position] >= 0xF0)
                return Step::Error;
            return channelMessage(events[position++]);
        case 0xFF:
            if (!anyByte(first))
                return Step::Error;
            continue;
        default: // 0xF5, 0xF6, 0xF8, 0xFA, 0xFC, 0xFD
            continue;
        }
    }
}

// Events of muted channels are dropped but their time is not: a muted event after 96 ticks and the
// next one after 48 deliver a single event with a delta of 144.
ReaderResult EseqFileReader::nextEvent(SongEvent &event) {
    if (takeHeldEvent(event))
        return READER_OK;
    if (ended)
        return READER_END;
    uint64_t carried = 0;
    for (;;) {
        uint64_t delta = 0;
        bool isTempo = false;
        Step step = decodeEvent(event, delta, isTempo);
        if (step == Step::Error)
            return READER_DAMAGED;
        if (step == Step::End) {
            ended = true;
            return READER_END;
        }
        // The limit applies to each event's own delta, not to the sum carried over muted events.
        if (delta > maxDeltaTicks) {
            damaged = true;
            break;
        }
        // Microseconds per beat of the tempo before this event; a tempo of 0 has no finite beat.
        event.tempoMicros = currentBpm == 0 ? std::numeric_limits<int32_t>::max()
                                            : static_cast<int32_t>(std::lround(60000000.0 / currentBpm));
        // Done after the limit check and the tempoMicros stamp, so the tempo event itself still
        // belongs to the old tempo and the new rate starts with the event after it.
        if (isTempo) {
            currentBpm = decoderBpm;
            recomputeTiming();
        }
        uint64_t total = carried + delta;
        event.deltaTicks = total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                        : static_cast<uint32_t>(total);
        if (event.kind == SONG_EVENT_CHANNEL && muted[event.status & 0x0F]) {
            carried = total;
            continue;
        }
        break;
    }
    if (damaged) {
        ended = true;
        return READER_DAMAGED;
    }
    return READER_OK;
}

int32_t EseqFileReader::progressPercent() {
    if (eventSize == 0)
        return 0;
    // Widened first, because in 32 bits the product would wrap from a position of 42949673 on.
    uint64_t percent = uint64_t(position) * 100 / eventSize;
    return static_cast<int32_t>(percent > 100 ? 100 : percent);
}
