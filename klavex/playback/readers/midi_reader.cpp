// Standard MIDI file reader: merges all tracks of an in-memory image into one time-ordered stream.
#include "klavex/playback/readers/midi_reader.h"

#include "klavex/playback/readers/song_file.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint32_t HEADER_SIZE = 14;
constexpr uint32_t CHUNK_HEAD_SIZE = 8;

// Data bytes of a short message, by bits 4..6 of its status.
constexpr uint8_t DATA_BYTE_COUNT[8] = {2, 2, 2, 2, 1, 1, 2, 0};

uint32_t bigEndian32(const uint8_t *bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

enum class Quantity { Ok, Truncated, TooLong };

// Reads a variable-length quantity of at most four bytes from [position, end).
Quantity readQuantity(const uint8_t *image, uint32_t &position, uint32_t end, uint32_t &value) {
    value = 0;
    for (int count = 0; count < 4; ++count) {
        if (position >= end)
            return Quantity::Truncated;
        uint8_t byte = image[position++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return Quantity::Ok;
    }
    return Quantity::TooLong;
}

} // namespace

MidiFileReader::MidiFileReader()
    : image(nullptr), imageSize(0), fileFormat(0), tracks(0), division(0), cursors(nullptr),
      pendingTicks(nullptr), hasTitle(false), duration(0), totalTrackBytes(0), consumedBytes(0),
      maxDeltaTicks(0), currentBpm(120), currentTempoMicros(500000), damaged(false), ended(true) {}

MidiFileReader::~MidiFileReader() { close(); }

void MidiFileReader::freeCursors() {
    delete[] cursors;
    delete[] pendingTicks;
    cursors = nullptr;
    pendingTicks = nullptr;
}

void MidiFileReader::close() {
    freeCursors();
    delete[] image;
    image = nullptr;
    imageSize = 0;
    tracks = 0;
    titleText.clear();
    hasTitle = false;
    totalTrackBytes = 0;
    consumedBytes = 0;
    ended = true;
}

ReaderResult MidiFileReader::open(const char *path) {
    close();
    SongFile file(path);
    if (!file.isOpen())
        return READER_CANNOT_OPEN;
    uint8_t header[HEADER_SIZE];
    if (!file.read(header, HEADER_SIZE))
        return READER_CANNOT_READ;
    if (std::memcmp(header, "MThd", 4) != 0)
        return READER_WRONG_FORMAT;
    // The header chunk's own length (bytes 4..7) is not consulted: tracks start at offset 14.
    uint16_t format = static_cast<uint16_t>((header[8] << 8) | header[9]);
    uint16_t trackTotal = static_cast<uint16_t>((header[10] << 8) | header[11]);
    uint16_t timeBase = static_cast<uint16_t>((header[12] << 8) | header[13]);

    uint32_t size = file.size();
    if (size < HEADER_SIZE)
        return READER_CANNOT_READ;
    if (size > MAX_SONG_FILE_BYTES)
        return READER_OUT_OF_MEMORY;
    uint32_t dataSize = size - HEADER_SIZE;
    // One spare byte keeps an empty image a real allocation.
    image = new (std::nothrow) uint8_t[size_t(dataSize) + 1];
    if (!image)
        return READER_OUT_OF_MEMORY;
    if (!file.read(image, dataSize)) {
        close();
        return READER_CANNOT_READ;
    }
    imageSize = dataSize;
    file.close();

    uint64_t walked = 0;
    for (uint32_t track = 0; track < trackTotal; ++track) {
        if (walked + CHUNK_HEAD_SIZE > imageSize || std::memcmp(image + walked, "MTrk", 4) != 0) {
            close();
            return READER_DAMAGED;
        }
        walked += uint64_t(bigEndian32(image + walked + 4)) + CHUNK_HEAD_SIZE;
        if (walked > imageSize) {
            close();
            return READER_DAMAGED;
        }
    }
    if (format >= 2) {
        close();
        return READER_UNSUPPORTED;
    }
    if (timeBase < 24 || timeBase > 32768) {
        close();
        return READER_WRONG_FORMAT;
    }

    fileFormat = format;
    division = timeBase;
    tracks = trackTotal;
    damaged = false;
    ended = false;
    duration = scanDuration(&titleText, &hasTitle);
    return rewind();
}

void MidiFileReader::recomputeTiming() {
    if (currentBpm != 0)
        currentTicksPerSecond = double(division) * tempoPercent * currentBpm / 6000.0;
    else
        currentTicksPerSecond = double(division) * tempoPercent * 10000.0 / currentTempoMicros;
    maxDeltaTicks = maxDeltaFor(currentTicksPerSecond);
}

void MidiFileReader::setTempoPercent(int32_t percent) {
    if (percent >= 1 && percent <= 1000)
        tempoPercent = percent;
    recomputeTiming();
}

ReaderResult MidiFileReader::rewind() {
    if (damaged) {
        close();
        return READER_DAMAGED;
    }
    if (!image) {
        ended = true;
        return READER_CANNOT_READ;
    }
    currentBpm = 120;
    currentTempoMicros = 500000;
    totalTrackBytes = 0;
    consumedBytes = 0;
    ended = false;
    recomputeTiming();

    freeCursors();
    if (tracks > 0) {
        cursors = new (std::nothrow) TrackCursor[tracks];
        pendingTicks = new (std::nothrow) uint32_t[tracks];
        if (!cursors || !pendingTicks) {
            close();
            return READER_OUT_OF_MEMORY;
        }
    }
    uint32_t chunk = 0;
    for (uint32_t track = 0; track < tracks; ++track) {
        uint32_t length = bigEndian32(image + chunk + 4);
        TrackCursor &cursor = cursors[track];
        cursor.chunkStart = chunk + CHUNK_HEAD_SIZE;
        cursor.chunkLength = length;
        cursor.position = cursor.chunkStart;
        cursor.runningStatus = 0x90;
        cursor.runningCount = 2;
        cursor.buffer[0] = cursor.buffer[1] = 0;
        cursor.ended = false;
        cursor.deltaPeeked = false;
        cursor.nextDelta = 0;
        cursor.deltaEnd = cursor.position;
        pendingTicks[track] = 0;
        totalTrackBytes += length;
        chunk = cursor.chunkStart + length; // the open-time walk proved every chunk fits the image
    }
    return READER_OK;
}

// A track whose chunk runs out (no End of Track, or an event cut off by the chunk's end) simply ends.
MidiFileReader::Peek MidiFileReader::peekDelta(TrackCursor &cursor) {
    if (cursor.deltaPeeked)
        return Peek::Ready;
    uint32_t chunkEnd = cursor.chunkStart + cursor.chunkLength;
    uint32_t position = cursor.position;
    switch (readQuantity(image, position, chunkEnd, cursor.nextDelta)) {
    case Quantity::Ok:
        cursor.deltaEnd = position;
        cursor.deltaPeeked = true;
        return Peek::Ready;
    case Quantity::Truncated:
        cursor.ended = true;
        return Peek::TrackEnded;
    case Quantity::TooLong:
        break;
    }
    return Peek::Damaged;
}

MidiFileReader::Peek MidiFileReader::readEvent(TrackCursor &cursor, SongEvent &event, uint32_t &consumed) {
    uint32_t chunkEnd = cursor.chunkStart + cursor.chunkLength;
    uint32_t position = cursor.deltaEnd;
    cursor.deltaPeeked = false;
    if (position >= chunkEnd) {
        cursor.ended = true;
        return Peek::TrackEnded;
    }
    uint8_t byte = image[position++];
    if (byte == 0xF0 || byte == 0xF7 || byte == 0xFF) {
        bool meta = byte == 0xFF;
        uint8_t status = byte;
        if (meta) {
            if (position >= chunkEnd) {
                cursor.ended = true;
                return Peek::TrackEnded;
            }
            status = image[position++];
        }
        uint32_t length = 0;
        switch (readQuantity(image, position, chunkEnd, length)) {
        case Quantity::Ok:
            break;
        case Quantity::Truncated:
            cursor.ended = true;
            return Peek::TrackEnded;
        case Quantity::TooLong:
            return Peek::Damaged;
        }
        if (length > chunkEnd - position) {
            cursor.ended = true;
            return Peek::TrackEnded;
        }
        event.kind = meta ? SONG_EVENT_META : SONG_EVENT_SYSEX;
        event.status = status;
        event.data = image + position;
        // The event record counts at most 65535 bytes; longer payloads are delivered cut to that.
        event.length = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
        position += length;
        if (meta && status == META_END_OF_TRACK)
            cursor.ended = true;
    } else {
        uint32_t count;
        uint32_t copied = 0;
        if (byte & 0x80) {
            cursor.runningStatus = byte;
            cursor.runningCount = DATA_BYTE_COUNT[(byte >> 4) & 7];
            count = cursor.runningCount;
        } else {
            // Running status: this byte is the first data byte.
            count = cursor.runningCount;
            if (count > 0)
                cursor.buffer[copied++] = byte;
        }
        if (count - copied > chunkEnd - position) {
            cursor.ended = true;
            return Peek::TrackEnded;
        }
        while (copied < count)
            cursor.buffer[copied++] = image[position++];
        event.kind = SONG_EVENT_CHANNEL;
        event.status = cursor.runningStatus;
        event.data = cursor.buffer;
        event.length = static_cast<uint16_t>(count);
    }
    consumed = position - cursor.position;
    cursor.position = position;
    return Peek::Ready;
}

ReaderResult MidiFileReader::nextEvent(SongEvent &event) {
    if (ended)
        return READER_END;
    uint64_t carried = 0;
    for (;;) {
        int chosen = -1;
        uint32_t chosenAdvance = 0;
        for (uint32_t track = 0; track < tracks; ++track) {
            TrackCursor &cursor = cursors[track];
            if (cursor.ended)
                continue;
            Peek peek = peekDelta(cursor);
            if (peek == Peek::TrackEnded)
                continue;
            if (peek == Peek::Damaged) {
                damaged = true;
                break;
            }
            uint32_t advance = cursor.nextDelta - pendingTicks[track];
            if (chosen < 0 || advance < chosenAdvance) {
                chosen = int(track);
                chosenAdvance = advance;
            }
        }
        if (damaged)
            break;
        if (chosen < 0) {
            ended = true;
            return READER_END;
        }

        TrackCursor &cursor = cursors[chosen];
        uint32_t delta = cursor.nextDelta;
        uint32_t consumed = 0;
        Peek read = readEvent(cursor, event, consumed);
        if (read == Peek::TrackEnded)
            continue;
        if (read == Peek::Damaged) {
            damaged = true;
            break;
        }
        consumedBytes += consumed;

        uint32_t pending = pendingTicks[chosen];
        uint32_t advance = delta - pending;
        bool endOfTrack = event.kind == SONG_EVENT_META && event.status == META_END_OF_TRACK;
        if (pending > delta || (advance > maxDeltaTicks && !endOfTrack)) {
            damaged = true;
            break;
        }
        if (advance > 0)
            for (uint32_t track = 0; track < tracks; ++track)
                if (int(track) != chosen)
                    pendingTicks[track] += advance;
        pendingTicks[chosen] = 0;

        event.tempoMicros = static_cast<int32_t>(currentTempoMicros);
        if (event.kind == SONG_EVENT_META && event.status == META_SET_TEMPO && event.length >= 3) {
            uint32_t tempo = (uint32_t(event.data[0]) << 16) | (uint32_t(event.data[1]) << 8) | event.data[2];
            if (tempo == 0)
                tempo = 1;
            currentTempoMicros = tempo;
            double exact = 60000000.0 / tempo;
            double whole = std::round(exact);
            currentBpm = std::fabs(whole - exact) > 0.001 ? 0 : static_cast<int32_t>(whole);
            recomputeTiming();
        }

        uint64_t total = carried + advance;
        event.deltaTicks = total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                          : static_cast<uint32_t>(total);
        if (event.kind == SONG_EVENT_CHANNEL && muted[event.status & 0x0F]) {
            carried = total;
            continue;
        }
        return READER_OK;
    }
    ended = true;
    return READER_DAMAGED;
}

int32_t MidiFileReader::progressPercent() {
    if (totalTrackBytes == 0)
        return 0;
    uint64_t percent = consumedBytes * 100 / totalTrackBytes;
    return static_cast<int32_t>(percent > 100 ? 100 : percent);
}
