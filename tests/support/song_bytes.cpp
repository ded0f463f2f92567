/*
 * Builds song files in memory by joining byte vectors. Small helpers encode text, big-endian
 * numbers and variable-length quantities; the MIDI functions stack these into events, tracks and
 * files, while the ESEQ and Pianocorder functions fill headers at fixed offsets. Declared lengths
 * and frame counts are written as given, so a header can disagree with the data after it.
 */
#include "tests/support/song_bytes.h"

#include <algorithm>

namespace support {

Bytes operator+(Bytes left, const Bytes &right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

Bytes textBytes(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

// Takes seven bits at a time from the low end and sets the high bit on each byte but the last. 480
// is 3 * 128 + 96 and gives 0x83 0x60; 0 gives the single byte 0x00.
Bytes vlq(uint32_t value) {
    Bytes groups{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return groups;
}

// Writes the low size bytes, so 500000 in 3 bytes gives 07 A1 20. size may be at most 4, because a
// 32-bit value cannot be shifted by 32 or more.
Bytes bigEndian(uint32_t value, int size) {
    Bytes bytes;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    return bytes;
}

Bytes midiTrack(const Bytes &events, int64_t declaredLength) {
    // Only a negative value means the true size; 0 is written as a declared length of 0.
    uint32_t length = declaredLength < 0 ? static_cast<uint32_t>(events.size()) : uint32_t(declaredLength);
    return textBytes("MTrk") + bigEndian(length, 4) + events;
}

Bytes midiHeader(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength) {
    return textBytes("MThd") + bigEndian(headerLength, 4) + bigEndian(format, 2) + bigEndian(trackCount, 2) +
           bigEndian(division, 2);
}

// Unlike midiSong, this adds no end-of-track event; each track's bytes must bring their own.
Bytes midiFile(uint16_t format, uint16_t division, std::initializer_list<Bytes> trackEvents) {
    Bytes file = midiHeader(format, static_cast<uint16_t>(trackEvents.size()), division);
    for (const Bytes &events : trackEvents)
        file = file + midiTrack(events);
    return file;
}

Bytes endOfTrack(uint32_t delta) {
    return vlq(delta) + Bytes{0xFF, 0x2F, 0x00};
}

Bytes metaEvent(uint32_t delta, uint8_t type, const Bytes &payload) {
    return vlq(delta) + Bytes{0xFF, type} + vlq(static_cast<uint32_t>(payload.size())) + payload;
}

Bytes setTempo(uint32_t delta, uint32_t micros) {
    return metaEvent(delta, 0x51, bigEndian(micros, 3));
}

Bytes shortEvent(uint32_t delta, std::initializer_list<uint8_t> message) {
    return vlq(delta) + Bytes(message);
}

Bytes midiSong(const Bytes &trackEvents) {
    return midiFile(0, 480, {trackEvents + endOfTrack()});
}

Bytes eseqFile(uint8_t sectionCount, uint8_t tempoCode, const Bytes &info, const Bytes &events) {
    Bytes header(39, 0);
    const std::string tag = "COM-ESEQ";
    std::copy(tag.begin(), tag.end(), header.begin() + 7);
    uint32_t infoSize = static_cast<uint32_t>(info.size());
    uint32_t eventSize = static_cast<uint32_t>(events.size());
    for (int i = 0; i < 4; ++i) {
        // Both sizes are little-endian, unlike the MIDI numbers: 80 bytes of information give 50
        // 00 00 00.
        header[27 + i] = static_cast<uint8_t>(infoSize >> (8 * i));
        header[31 + i] = static_cast<uint8_t>(eventSize >> (8 * i));
    }
    header[35] = sectionCount;
    header[36] = tempoCode;
    return header + info + events;
}

Bytes eseqInfo(uint8_t tempoCode, const std::string &firstHalf, const std::string &secondHalf) {
    Bytes info(80, 0);
    info[12] = tempoCode;
    for (size_t i = 0; i < 16; ++i) {
        // A half shorter than 16 characters is filled up with spaces, and a longer one is cut.
        info[48 + i] = i < firstHalf.size() ? static_cast<uint8_t>(firstHalf[i]) : ' ';
        info[64 + i] = i < secondHalf.size() ? static_cast<uint8_t>(secondHalf[i]) : ' ';
    }
    return info;
}

Bytes pianocorderFile(const Bytes &frames, uint32_t declaredFrames, uint16_t dataRate, uint8_t rollType) {
    Bytes header = textBytes("PIANOCORDER") + bigEndian(declaredFrames, 4) + bigEndian(dataRate, 2);
    // The fields so far take 11 + 4 + 2 = 17 bytes; the zero fill to 32 must come before the
    // writes at 19 to 21.
    header.resize(32, 0);
    header[19] = rollType;
    header[20] = 32; // no treble offset
    header[21] = 32; // no bass offset
    return header + frames;
}

} // namespace support
