#include "klavex/playback/conversion/midi_file_writer.h"

#include "klavex/playback/conversion/file_output.h"

namespace {

constexpr uint16_t TICKS_PER_QUARTER = 1000;
constexpr uint32_t MICROSECONDS_PER_QUARTER = 500000;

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

// Program change and channel pressure carry one data byte, the other channel messages two.
int dataBytesOf(uint8_t status) {
    uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

bool writeMidiFile(const std::string &path, const std::vector<TimedMidiMessage> &messages,
                   std::string &error) {
    std::vector<uint8_t> track;
    putVariableLength(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    putBigEndian(track, MICROSECONDS_PER_QUARTER, 3);
    uint32_t previous = 0;
    for (const TimedMidiMessage &message : messages) {
        auto status = static_cast<uint8_t>(message.packed & 0xFF);
        if (status < 0x80 || status >= 0xF0)
            continue; // only channel messages are written
        putVariableLength(track, message.tick >= previous ? message.tick - previous : 0);
        if (message.tick > previous)
            previous = message.tick;
        track.push_back(status);
        track.push_back(static_cast<uint8_t>((message.packed >> 8) & 0x7F));
        if (dataBytesOf(status) == 2)
            track.push_back(static_cast<uint8_t>((message.packed >> 16) & 0x7F));
    }
    putVariableLength(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2); // format 0
    putBigEndian(file, 1, 2); // one track
    putBigEndian(file, TICKS_PER_QUARTER, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());

    return writeFileBytes(path, file, error);
}
