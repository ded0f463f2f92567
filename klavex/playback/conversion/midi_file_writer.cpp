#include "klavex/playback/conversion/midi_file_writer.h"

#include "klavex/playback/conversion/file_output.h"
#include "klavex/playback/readers/song_reader.h"

#include <algorithm>

namespace {

constexpr uint16_t TICKS_PER_QUARTER = 1000;
constexpr uint32_t MICROSECONDS_PER_QUARTER = 500000;
// The longest delta written: an hour. The player takes a delta of up to a day at the tempo it plays
// at, and the lowest tempo is a tenth.
constexpr uint64_t LONGEST_DELTA_TICKS = 3600ull * MIDI_FILE_TICKS_PER_SECOND;
constexpr size_t FILE_HEAD_BYTES = 22; // MThd chunk and the MTrk chunk's head

void putVariableLength(std::vector<uint8_t> &out, uint32_t value) {
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void putBigEndian(std::vector<uint8_t> &out, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; i--)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putTempo(std::vector<uint8_t> &out) {
    out.insert(out.end(), {0xFF, 0x51, 0x03});
    putBigEndian(out, MICROSECONDS_PER_QUARTER, 3);
}

// The time up to the next event; a pause longer than the longest delta is bridged by restating the
// tempo, which changes nothing.
void putDelta(std::vector<uint8_t> &out, uint64_t ticks) {
    while (ticks > LONGEST_DELTA_TICKS) {
        putVariableLength(out, static_cast<uint32_t>(LONGEST_DELTA_TICKS));
        putTempo(out);
        ticks -= LONGEST_DELTA_TICKS;
    }
    putVariableLength(out, static_cast<uint32_t>(ticks));
}

// Program change and channel pressure carry one data byte, the other channel messages two.
int dataBytesOf(uint8_t status) {
    uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

bool tooLargeToLoad(size_t bytes, std::string &error) {
    if (bytes <= MAX_SONG_FILE_BYTES)
        return false;
    error = "the MIDI file would be larger than the " + std::to_string(MAX_SONG_FILE_BYTES >> 20) +
            " MiB the player loads; nothing was written";
    return true;
}

bool writeMidiFile(const std::string &path, const std::vector<TimedMidiMessage> &messages,
                   std::string &error) {
    // The whole file is built in one buffer, the head first, the lengths filled in at the end.
    std::vector<uint8_t> file(FILE_HEAD_BYTES);
    std::vector<uint8_t> &track = file;
    putVariableLength(track, 0);
    putTempo(track);
    uint64_t previous = 0;
    for (const TimedMidiMessage &message : messages) {
        auto status = static_cast<uint8_t>(message.packed & 0xFF);
        if (status < 0x80 || status >= 0xF0)
            continue; // only channel messages are written
        if (tooLargeToLoad(file.size(), error))
            return false;
        putDelta(track, message.tick >= previous ? message.tick - previous : 0);
        if (message.tick > previous)
            previous = message.tick;
        track.push_back(status);
        track.push_back(static_cast<uint8_t>((message.packed >> 8) & 0x7F));
        if (dataBytesOf(status) == 2)
            track.push_back(static_cast<uint8_t>((message.packed >> 16) & 0x7F));
    }
    putVariableLength(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    if (tooLargeToLoad(file.size(), error))
        return false;

    std::vector<uint8_t> head = {'M', 'T', 'h', 'd'};
    putBigEndian(head, 6, 4);
    putBigEndian(head, 0, 2); // format 0
    putBigEndian(head, 1, 2); // one track
    putBigEndian(head, TICKS_PER_QUARTER, 2);
    head.insert(head.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(head, static_cast<uint32_t>(file.size() - FILE_HEAD_BYTES), 4);
    std::copy(head.begin(), head.end(), file.begin());

    return writeFileBytes(path, file, error);
}
