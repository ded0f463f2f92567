// Standard MIDI file reader: merges all tracks of an in-memory image into one time-ordered stream.
#include "klavex/playback/readers/midi_reader.h"

#include "klavex/playback/readers/song_file.h"
#include "klavex/playback/readers/sounding_programs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr uint32_t HEADER_SIZE = 14;
constexpr uint32_t CHUNK_HEAD_SIZE = 8;
// Format, track count and division.
constexpr uint32_t HEADER_FIELDS_SIZE = HEADER_SIZE - CHUNK_HEAD_SIZE;
constexpr uint32_t IMAGE_PADDING = 4;
// Largest value of a variable-length quantity of four bytes.
constexpr uint32_t MAX_QUANTITY = (1u << 28) - 1;

// Data bytes of a channel message, by bits 4..6 of its status.
constexpr uint8_t DATA_BYTE_COUNT[8] = {2, 2, 2, 2, 1, 1, 2, 0};

// Data bytes of any short message: a channel message's by the table; of the system messages, the
// time-code quarter frame (0xF1) and song select (0xF3) take one, song position (0xF2) two, the
// others none.
uint8_t dataByteCount(uint8_t status) {
    if (status < 0xF0)
        return DATA_BYTE_COUNT[(status >> 4) & 7];
    if (status == 0xF2)
        return 2;
    return status == 0xF1 || status == 0xF3 ? 1 : 0;
}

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
    : image(nullptr), imageSize(0), fileFormat(0), tracks(0), division(0), leafCount(0), timeBase(0),
      songTicks(0), hasTitle(false), soundingKnown(false), duration(0), totalTrackBytes(0), consumedBytes(0),
      maxDeltaTicks(0), fastAdvanceLimit(0), currentBpm(120), currentTempoMicros(500000), damaged(false),
      damageAhead(false), ended(true) {}

MidiFileReader::~MidiFileReader() {
    close();
}

void MidiFileReader::freeCursors() {
    cursors.reset();
    tournament.reset();
    leafCount = 0;
}

void MidiFileReader::close() {
    freeCursors();
    fileBytes.reset();
    image = nullptr;
    imageSize = 0;
    tracks = 0;
    titleText.clear();
    hasTitle = false;
    soundingKnown = false;
    totalTrackBytes = 0;
    consumedBytes = 0;
    ended = true;
    dropHeldEvent();
}

ReaderResult MidiFileReader::open(const char *path) {
    close();
    SongFile file(path);
    if (!file.isOpen())
        return READER_CANNOT_OPEN;
    // The file is read whole, in one read. One too short or too large for that, or for which no
    // memory can be had, is told from another kind of file by its header alone.
    const uint32_t size = file.size();
    std::unique_ptr<uint8_t[]> bytes;
    if (size >= HEADER_SIZE && size <= MAX_SONG_FILE_BYTES)
        bytes.reset(new (std::nothrow) uint8_t[size_t(size) + IMAGE_PADDING]);
    if (!bytes) {
        uint8_t header[HEADER_SIZE];
        if (!file.read(header, HEADER_SIZE))
            return READER_CANNOT_READ;
        if (std::memcmp(header, "MThd", 4) != 0)
            return READER_WRONG_FORMAT;
        return size < HEADER_SIZE ? READER_CANNOT_READ : READER_OUT_OF_MEMORY;
    }
    if (!file.read(bytes.get(), size))
        return READER_CANNOT_READ;
    file.close();
    const uint8_t *const header = bytes.get();
    if (std::memcmp(header, "MThd", 4) != 0)
        return READER_WRONG_FORMAT;
    // A header chunk may be longer than its six bytes; the first track chunk follows its declared
    // length. Shorter declared lengths are read as six.
    const uint32_t headerLength = bigEndian32(header + 4);
    const uint32_t headerExtra = headerLength > HEADER_FIELDS_SIZE ? headerLength - HEADER_FIELDS_SIZE : 0;
    uint16_t format = static_cast<uint16_t>((header[8] << 8) | header[9]);
    uint16_t trackTotal = static_cast<uint16_t>((header[10] << 8) | header[11]);
    uint16_t timeBase = static_cast<uint16_t>((header[12] << 8) | header[13]);
    if (headerExtra > size - HEADER_SIZE)
        return READER_DAMAGED;
    // Zeroed spare bytes after the image let a short message's data bytes be loaded before the
    // count is known; what is beyond its chunk is never delivered.
    std::memset(bytes.get() + size, 0, IMAGE_PADDING);
    fileBytes = std::move(bytes);
    image = fileBytes.get() + HEADER_SIZE + headerExtra;
    imageSize = size - HEADER_SIZE - headerExtra;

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
    if (!quickScan())
        duration = scanSongDuration(*this, &titleText, &hasTitle);
    return rewind();
}

void MidiFileReader::recomputeTiming() {
    if (currentBpm != 0)
        currentTicksPerSecond = double(division) * tempoPercent * currentBpm / 6000.0;
    else
        currentTicksPerSecond = double(division) * tempoPercent * 10000.0 / currentTempoMicros;
    maxDeltaTicks = maxDeltaFor(currentTicksPerSecond);
    fastAdvanceLimit = std::min(maxDeltaTicks, MAX_QUANTITY);
}

void MidiFileReader::applyTempo(const uint8_t *payload) {
    uint32_t tempo = (uint32_t(payload[0]) << 16) | (uint32_t(payload[1]) << 8) | payload[2];
    if (tempo == 0)
        tempo = 1;
    currentTempoMicros = tempo;
    double exact = 60000000.0 / tempo;
    double whole = std::round(exact);
    currentBpm = std::fabs(whole - exact) > 0.001 ? 0 : static_cast<int32_t>(whole);
    recomputeTiming();
}

namespace {

// A Set Tempo event: where it stands in the merged stream, and its payload.
struct TempoMark {
    uint64_t ticks;
    uint32_t track;
    const uint8_t *payload;
};

// More tempo changes than this are left to the full scan, which needs no memory for them.
constexpr size_t MAX_TEMPO_MARKS = 65536;

// What the duration scan gathers from the tracks, walked one after the other.
struct TrackScan {
    SoundingProgramsFinder programs;
    std::vector<TempoMark> marks;
    bool tooManyTempos = false;
    const uint8_t *title = nullptr; // the first track name at tick 0, of the lowest track with one
    uint32_t titleLength = 0;
    uint32_t largestDelta = 0;
};

// A channel message of the slow path, for the piano's channels.
void scanChannelMessage(TrackScan &scan, uint64_t ticks, uint8_t status, const uint8_t *data) {
    const uint8_t kind = status & 0xF0;
    if (kind == 0x90 && data[1] > 0)
        scan.programs.noteOn(ticks, status & 0x0F);
    else if (kind == 0xC0)
        scan.programs.programChange(ticks, status & 0x0F, data[0]);
}

// Walks one track chunk with the rules nextEventGeneral applies: the track ends at a dangling
// delta, at an event cut by the chunk's end and after End of Track. Gives its notes, program
// changes, tempo changes and name to scan and sets endTicks to the time of its last event; false
// when a quantity longer than four bytes makes the song damaged (a failed allocation throws). Not
// inlined, so that the walk keeps its state in registers.
__attribute__((noinline)) bool scanTrack(const uint8_t *bytes, uint32_t chunkStart, uint32_t chunkEnd,
                                         uint32_t track, TrackScan &scan, uint64_t &endTicks) {
    // Five bytes left in the chunk hold a delta of up to two bytes and any channel message.
    constexpr uint32_t ROOMY = 5;
    constexpr uint32_t NO_CHANNEL = SoundingProgramsFinder::NO_CHANNEL;
    uint32_t position = chunkStart;
    // The running status is always a channel message's, whose data byte count the table gives.
    uint32_t runningStatus = 0x90;
    uint64_t ticks = 0;
    uint32_t largestDelta = scan.largestDelta;
    bool whole = true;
    // The common events: channel messages after a delta of one or two bytes, well inside the chunk,
    // taken until another kind of event or the chunk's last bytes. A song repeats a few kinds of
    // event in patterns that branch prediction follows, so the place of the next event is known
    // from the branches taken, without waiting for this one's bytes.
    const uint8_t *const roomyEnd = bytes + chunkEnd - ROOMY; // a chunk ends at least eight bytes in
    auto takeCommonEvents = [&]() __attribute__((always_inline)) {
        const uint8_t *event = bytes + position;
        while (event <= roomyEnd) {
            uint32_t delta = event[0];
            const uint8_t *next = event + 1;
            if (delta & 0x80) [[unlikely]] {
                const uint32_t low = event[1];
                if (low & 0x80)
                    break;
                delta = ((delta & 0x7F) << 7) | low;
                next = event + 2;
            }
            // A status byte starts a new running status; a data byte is the first data byte of
            // the running one.
            uint32_t status = *next;
            if (status & 0x80) [[likely]] {
                if (status >= 0xF0)
                    break;
                ++next;
            } else {
                status = runningStatus;
            }
            const uint8_t *const data = next;
            const uint32_t kind = status & 0xF0;
            runningStatus = status;
            ticks += delta;
            largestDelta = std::max(largestDelta, delta);
            if (kind == 0x90) [[likely]] {
                // A Note On of velocity 0 ends a note. Notes that begin and end alternate
                // unpredictably, so an ending one goes to the finder on no channel instead of
                // being passed by a branch.
                const uint32_t soundingMask = 0 - uint32_t(data[1] != 0);
                scan.programs.noteOn(ticks, NO_CHANNEL ^ (((status & 0x0F) ^ NO_CHANNEL) & soundingMask));
                next += 2;
            } else if ((status >> 5) == 6) {
                // Program Change and Channel Pressure take one data byte.
                if (kind == 0xC0) [[unlikely]]
                    scan.programs.programChange(ticks, status & 0x0F, data[0]);
                next += 1;
            } else {
                next += 2;
            }
            event = next;
        }
        position = static_cast<uint32_t>(event - bytes);
    };
    for (;;) {
        takeCommonEvents();
        uint32_t delta;
        Quantity quantity = readQuantity(bytes, position, chunkEnd, delta);
        if (quantity == Quantity::TooLong) {
            whole = false;
            break;
        }
        if (quantity == Quantity::Truncated || position >= chunkEnd)
            break;
        const uint8_t byte = bytes[position++];
        if (byte < 0xF0) [[likely]] {
            const uint32_t isStatus = byte >> 7;
            const uint8_t status = static_cast<uint8_t>(isStatus ? byte : runningStatus);
            const uint32_t count = DATA_BYTE_COUNT[(status >> 4) & 7];
            const uint32_t taken = count - 1 + isStatus;
            if (taken > chunkEnd - position) [[unlikely]]
                break;
            const uint8_t *data = bytes + position - 1 + isStatus;
            runningStatus = status;
            position += taken;
            ticks += delta;
            largestDelta = std::max(largestDelta, delta);
            scanChannelMessage(scan, ticks, status, data);
            continue;
        }
        if (byte != 0xF0 && byte != 0xF7 && byte != 0xFF) {
            // A system message: its data bytes, and the running status stays.
            const uint32_t count = dataByteCount(byte);
            if (count > chunkEnd - position)
                break;
            position += count;
            ticks += delta;
            largestDelta = std::max(largestDelta, delta);
            continue;
        }
        uint8_t type = byte;
        if (byte == 0xFF) {
            if (position >= chunkEnd)
                break;
            type = bytes[position++];
        }
        uint32_t length;
        quantity = readQuantity(bytes, position, chunkEnd, length);
        if (quantity == Quantity::TooLong) {
            whole = false;
            break;
        }
        if (quantity != Quantity::Ok || length > chunkEnd - position)
            break;
        const uint8_t *payload = bytes + position;
        position += length;
        ticks += delta;
        largestDelta = std::max(largestDelta, delta);
        if (byte != 0xFF)
            continue;
        if (type == META_SET_TEMPO && length >= 3) {
            if (scan.marks.size() < MAX_TEMPO_MARKS)
                scan.marks.push_back({ticks, track, payload});
            else
                scan.tooManyTempos = true;
        } else if (type == META_TRACK_NAME && ticks == 0 && !scan.title) {
            scan.title = payload;
            scan.titleLength = std::min(length, 0xFFFFu);
        } else if (type == META_END_OF_TRACK) {
            break;
        }
    }
    endTicks = ticks;
    scan.largestDelta = largestDelta;
    return whole;
}

} // namespace

// The duration scan without merging the tracks. Every delta runs at the rate in force before its
// event, so the song's time is the sum of the spans between its tempo changes, each at its rate;
// each track is walked on its own to find the tempo changes and the song's end. The title is the
// first track name at tick 0 of the lowest track that has one. Muted channels (whose deltas are
// carried, and lost at the end) or any delta that might break the one-day limit leave the song to
// the full scan, as does a quantity longer than four bytes.
bool MidiFileReader::quickScan() {
    for (bool channelMuted : muted)
        if (channelMuted)
            return false;
    uint64_t songEnd = 0;
    TrackScan scan;
    uint32_t chunk = 0;
    // A failed allocation for the tempo list leaves the song to the full scan.
    try {
        for (uint32_t track = 0; track < tracks; ++track) {
            const uint32_t chunkStart = chunk + CHUNK_HEAD_SIZE;
            const uint32_t chunkEnd = chunkStart + bigEndian32(image + chunk + 4);
            chunk = chunkEnd;
            uint64_t trackEnd = 0;
            scan.programs.startTrack(track);
            if (!scanTrack(image, chunkStart, chunkEnd, track, scan, trackEnd) || scan.tooManyTempos)
                return false;
            songEnd = std::max(songEnd, trackEnd);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Tempo events in merge order; they were gathered by track and place already.
    std::vector<TempoMark> &marks = scan.marks;
    std::stable_sort(marks.begin(), marks.end(), [](const TempoMark &left, const TempoMark &right) {
        return left.ticks != right.ticks ? left.ticks < right.ticks : left.track < right.track;
    });
    // The rates in merge order, summed as the full scan sums them.
    currentBpm = 120;
    currentTempoMicros = 500000;
    recomputeTiming();
    uint32_t smallestLimit = marks.empty() || marks.front().ticks > 0 ? maxDeltaTicks : MAX_QUANTITY;
    double rate = ticksPerSecond();
    double totalMs = 0.0;
    uint64_t segmentStart = 0;
    for (const TempoMark &mark : marks) {
        applyTempo(mark.payload);
        smallestLimit = std::min(smallestLimit, maxDeltaTicks);
        if (ticksPerSecond() != rate) {
            if (rate > 0.0)
                totalMs += double(mark.ticks - segmentStart) * 1000.0 / rate;
            rate = ticksPerSecond();
            segmentStart = mark.ticks;
        }
    }
    if (scan.largestDelta > smallestLimit)
        return false;
    if (rate > 0.0)
        totalMs += double(songEnd - segmentStart) * 1000.0 / rate;
    soundingKnown = scan.programs.finish(sounding);
    hasTitle = scan.title != nullptr;
    if (scan.title)
        titleText.assign(reinterpret_cast<const char *>(scan.title),
                         strnlen(reinterpret_cast<const char *>(scan.title), scan.titleLength));
    double rounded = std::round(totalMs);
    duration = rounded >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                       : static_cast<uint32_t>(rounded);
    return true;
}

void MidiFileReader::setTempoPercent(int32_t percent) {
    if (percent >= 1 && percent <= 1000)
        tempoPercent = percent;
    recomputeTiming();
}

ReaderResult MidiFileReader::rewind() {
    dropHeldEvent();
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
    songTicks = 0;
    timeBase = 0;
    damageAhead = false;
    if (tracks == 0)
        return READER_OK;
    leafCount = 1;
    while (leafCount < tracks)
        leafCount <<= 1;
    cursors.reset(new (std::nothrow) TrackCursor[tracks]);
    tournament.reset(new (std::nothrow) uint64_t[leafCount]);
    // Winners of the matches while the tree is built: entry leafCount + i is leaf i.
    std::unique_ptr<uint64_t[]> winners(new (std::nothrow) uint64_t[size_t(leafCount) * 2]);
    if (!cursors || !tournament || !winners) {
        close();
        return READER_OUT_OF_MEMORY;
    }
    uint32_t chunk = 0;
    for (uint32_t track = 0; track < leafCount; ++track) {
        if (track >= tracks) {
            winners[leafCount + track] = endedKey(track);
            continue;
        }
        uint32_t length = bigEndian32(image + chunk + 4);
        TrackCursor &cursor = cursors[track];
        cursor.chunkStart = chunk + CHUNK_HEAD_SIZE;
        cursor.chunkEnd = cursor.chunkStart + length;
        cursor.position = cursor.chunkStart;
        cursor.runningStatus = 0x90;
        cursor.runningCount = 2;
        cursor.buffer[0] = cursor.buffer[1] = 0;
        cursor.ended = false;
        winners[leafCount + track] = peekDelta(track);
        totalTrackBytes += length;
        chunk = cursor.chunkStart + length; // the open-time walk proved every chunk fits the image
    }
    for (uint32_t node = leafCount - 1; node > 0; --node) {
        uint64_t left = winners[2 * node];
        uint64_t right = winners[2 * node + 1];
        winners[node] = std::min(left, right);
        tournament[node] = std::max(left, right);
    }
    tournament[0] = winners[1];
    return READER_OK;
}

inline void MidiFileReader::replay(uint32_t track, uint64_t key) {
    if (key >> 32 == ENDED_OFFSET)
        cursors[track].ended = true;
    uint64_t *const tree = tournament.get();
    // The smaller key goes on up, the larger stays as the match's loser. Masks rather than
    // branches: who wins a match is unpredictable.
    for (uint32_t node = (leafCount + track) >> 1; node > 0; node >>= 1) {
        uint64_t loser = tree[node];
        uint64_t swap = (loser ^ key) & (0 - uint64_t(loser < key));
        tree[node] = loser ^ swap;
        key ^= swap;
    }
    tree[0] = key;
}

// A track whose chunk runs out (no End of Track, or an event cut off by the chunk's end) simply ends.
uint64_t MidiFileReader::peekDelta(uint32_t track) {
    TrackCursor &cursor = cursors[track];
    uint32_t position = cursor.position;
    uint32_t delta = 0;
    switch (readQuantity(image, position, cursor.chunkEnd, delta)) {
    case Quantity::Ok:
        cursor.deltaEnd = position;
        return keyFor(track, songTicks + delta);
    case Quantity::Truncated:
        break;
    case Quantity::TooLong:
        damageAhead = true;
        break;
    }
    return endedKey(track);
}

void MidiFileReader::rebaseTimes() {
    uint64_t shift = (songTicks - timeBase) << 32;
    for (uint32_t node = 0; node < leafCount; ++node)
        if (tournament[node] >> 32 != ENDED_OFFSET)
            tournament[node] -= shift;
    timeBase = songTicks;
}

inline uint32_t MidiFileReader::earliestTrack(uint64_t &earliestTicks) const {
    uint64_t winner = tournament[0];
    uint32_t offset = static_cast<uint32_t>(winner >> 32);
    earliestTicks = offset == ENDED_OFFSET ? std::numeric_limits<uint64_t>::max() : timeBase + offset;
    return static_cast<uint32_t>(winner);
}

ReaderResult MidiFileReader::nextEvent(SongEvent &event) {
    if (ended || damageAhead || tracks == 0 || hasHeldEvent()) [[unlikely]]
        return nextEventGeneral(event);
    const uint64_t winner = tournament[0];
    const uint32_t offset = static_cast<uint32_t>(winner >> 32);
    const uint32_t chosen = static_cast<uint32_t>(winner);
    TrackCursor &cursor = cursors[chosen];
    const uint32_t chunkEnd = cursor.chunkEnd;
    uint32_t position = cursor.deltaEnd;
    const uint64_t chosenTicks = timeBase + offset;
    const uint64_t advance = chosenTicks - songTicks;
    // Everything is worked out in locals first; any uncommon case goes to the general path with
    // nothing changed yet. Three bytes inside the chunk hold any short message (a chunk ends at
    // least eight bytes into the image). An ended winner means every track ended; its advance is
    // above fastAdvanceLimit.
    if (position > chunkEnd - 3 || advance > fastAdvanceLimit) [[unlikely]]
        return nextEventGeneral(event);
    const uint8_t byte = image[position];
    if (byte >= 0xF0) [[unlikely]]
        return nextEventGeneral(event);
    // A status byte starts a new running status; a data byte is the first data byte of the
    // running one. Worked out without branches, since the two alternate unpredictably.
    const uint32_t isStatus = byte >> 7;
    const uint32_t statusMask = 0 - isStatus;
    const uint8_t running = static_cast<uint8_t>((byte & statusMask) | (cursor.runningStatus & ~statusMask));
    const uint32_t count =
        (DATA_BYTE_COUNT[(byte >> 4) & 7] & statusMask) | (cursor.runningCount & ~statusMask);
    const uint8_t first = image[position + isStatus];
    const uint8_t second = image[position + isStatus + 1];
    const uint32_t used = isStatus + count; // a running status is never a system message, so count > 0
    if (muted[running & 0x0F]) [[unlikely]]
        return nextEventGeneral(event);
    position += used;

    cursor.runningStatus = running;
    cursor.runningCount = static_cast<uint8_t>(count);
    cursor.buffer[0] = first;
    cursor.buffer[1] = second;
    consumedBytes += position - cursor.position;
    cursor.position = position;
    songTicks = chosenTicks;
    if (songTicks - timeBase > (1u << 30)) [[unlikely]]
        rebaseTimes();
    // The next delta, in one or two bytes whole inside the chunk; the image's zeroed padding
    // makes loading two bytes safe at the chunk's end.
    const uint8_t low = image[position];
    const uint8_t high = image[position + 1];
    uint64_t key;
    if (position + 2 <= chunkEnd && ((low & high) & 0x80) == 0) [[likely]] {
        const uint32_t twoBytes = low >> 7;
        const uint32_t twoBytesMask = 0 - twoBytes;
        const uint32_t delta = ((((low & 0x7Fu) << 7) | high) & twoBytesMask) | (low & ~twoBytesMask);
        cursor.deltaEnd = position + 1 + twoBytes;
        key = keyFor(chosen, songTicks + delta);
    } else {
        key = peekDelta(chosen);
    }
    replay(chosen, key);
    event.kind = SONG_EVENT_CHANNEL;
    event.status = running;
    event.data = cursor.buffer;
    event.length = static_cast<uint16_t>(count);
    event.tempoMicros = static_cast<int32_t>(currentTempoMicros);
    event.deltaTicks = static_cast<uint32_t>(advance); // at most maxDeltaTicks
    return READER_OK;
}

__attribute__((noinline)) ReaderResult MidiFileReader::nextEventGeneral(SongEvent &event) {
    if (takeHeldEvent(event))
        return READER_OK;
    if (ended)
        return READER_END;
    // Locals throughout: byte stores may alias any field, so fields are written once at the end.
    const uint8_t *const bytes = image;
    const uint64_t none = std::numeric_limits<uint64_t>::max();
    uint64_t carried = 0;
    for (;;) {
        if (damageAhead) [[unlikely]] {
            damaged = true;
            break;
        }
        uint64_t chosenTicks = none;
        uint32_t chosen = tracks > 0 ? earliestTrack(chosenTicks) : 0;
        if (chosenTicks == none) {
            ended = true;
            return READER_END;
        }

        TrackCursor &cursor = cursors[chosen];
        const uint32_t chunkEnd = cursor.chunkEnd;
        uint32_t position = cursor.deltaEnd;
        if (position >= chunkEnd) [[unlikely]] {
            endTrack(chosen);
            continue;
        }
        uint8_t byte = bytes[position++];
        int32_t kind;
        uint8_t status;
        const uint8_t *data;
        uint32_t length;
        bool endOfTrack = false;
        if (byte < 0xF0 || (byte != 0xF0 && byte != 0xF7 && byte != 0xFF)) [[likely]] {
            // A short message. Both possible data bytes are loaded at once (the image is padded);
            // only `length` of them belong to it.
            uint8_t running = cursor.runningStatus;
            uint32_t count = cursor.runningCount;
            uint32_t taken;
            uint8_t first;
            uint8_t second;
            if (byte & 0x80) {
                running = byte;
                count = dataByteCount(byte);
                taken = count;
                first = bytes[position];
                second = bytes[position + 1];
            } else {
                // Running status: this byte is the first data byte.
                taken = count > 0 ? count - 1 : 0;
                first = byte;
                second = bytes[position];
            }
            if (taken > chunkEnd - position) [[unlikely]] {
                endTrack(chosen);
                continue;
            }
            position += taken;
            // A system message never becomes the running status.
            if (running < 0xF0) {
                cursor.runningStatus = running;
                cursor.runningCount = static_cast<uint8_t>(count);
            }
            cursor.buffer[0] = first;
            cursor.buffer[1] = second;
            kind = SONG_EVENT_CHANNEL;
            status = running;
            data = cursor.buffer;
            length = count;
        } else {
            // System exclusive (0xF0, 0xF7) or meta (0xFF and its type): a length, then the
            // payload. Neither changes the running status.
            kind = byte == 0xFF ? SONG_EVENT_META : SONG_EVENT_SYSEX;
            status = byte;
            if (byte == 0xFF) {
                if (position >= chunkEnd) {
                    endTrack(chosen);
                    continue;
                }
                status = bytes[position++];
            }
            Quantity quantity = readQuantity(bytes, position, chunkEnd, length);
            if (quantity == Quantity::TooLong)
                damageAhead = true;
            if (quantity != Quantity::Ok || length > chunkEnd - position) {
                endTrack(chosen);
                continue;
            }
            data = bytes + position;
            position += length;
            // The event record counts at most 65535 bytes; longer payloads are delivered cut to that.
            if (length > 0xFFFF)
                length = 0xFFFF;
            endOfTrack = kind == SONG_EVENT_META && status == META_END_OF_TRACK;
        }

        consumedBytes += position - cursor.position;
        cursor.position = position;
        uint64_t advance = chosenTicks - songTicks;
        if (advance > maxDeltaTicks && !endOfTrack) [[unlikely]] {
            damaged = true;
            break;
        }
        songTicks = chosenTicks;
        if (songTicks - timeBase > (1u << 30))
            rebaseTimes();
        replay(chosen, endOfTrack ? endedKey(chosen) : peekDelta(chosen));

        event.kind = kind;
        event.status = status;
        event.data = data;
        event.length = static_cast<uint16_t>(length);
        event.tempoMicros = static_cast<int32_t>(currentTempoMicros);
        if (kind == SONG_EVENT_META && status == META_SET_TEMPO && length >= 3) [[unlikely]] {
            applyTempo(data);
        }

        uint64_t total = carried + advance;
        event.deltaTicks = total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                        : static_cast<uint32_t>(total);
        if (kind == SONG_EVENT_CHANNEL && muted[status & 0x0F]) {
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
