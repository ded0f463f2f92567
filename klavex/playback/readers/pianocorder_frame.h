// The 16-byte Pianocorder data frame: 128 bits, sent byte 0 first, most significant bit first.
#pragma once

#include <cstdint>
#include <cstring>

struct PianocorderFrame {
    static constexpr int SIZE = 16;
    static constexpr int BIT_COUNT = 128;

    // Bit numbers of the fields.
    static constexpr int SOFT_PEDAL_BIT = 0;
    static constexpr int SUSTAIN_PEDAL_BIT = 1;
    static constexpr int BASS_VOLUME_FIRST_BIT = 3;    // 5 bits, value bit 0 in bit 3
    static constexpr int LOWER_KEYS_FIRST_BIT = 16;    // MIDI note 25 .. 64
    static constexpr int SPLIT_MODE_FIRST_BIT = 64;    // bits 64, 65
    static constexpr int TREBLE_VOLUME_FIRST_BIT = 67; // 5 bits, value bit 0 in bit 67
    static constexpr int UPPER_KEYS_FIRST_BIT = 72;    // MIDI note 65 .. 104

    // Byte positions.
    static constexpr int DISPLAY_BYTE = 1;
    static constexpr int EXTRA_BYTE = 7;
    static constexpr int END_MARK_BYTE = 15;
    static constexpr uint8_t END_MARK = 0xFD;

    static constexpr int LOWEST_NOTE = 25;
    static constexpr int HIGHEST_NOTE = 104;

    uint8_t bytes[SIZE];

    // Fifteen zero bytes followed by 0xFD.
    static PianocorderFrame blank() {
        PianocorderFrame frame;
        std::memset(frame.bytes, 0, sizeof frame.bytes);
        frame.bytes[END_MARK_BYTE] = END_MARK;
        return frame;
    }

    // Bit n is bit (7 - n mod 8) of byte n / 8.
    bool bit(int n) const { return (bytes[n >> 3] & (0x80 >> (n & 7))) != 0; }
    void setBit(int n, bool on) {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (n & 7));
        if (on)
            bytes[n >> 3] |= mask;
        else
            bytes[n >> 3] &= static_cast<uint8_t>(~mask);
    }

    // Frame bit of a key, or -1 for a note outside 25..104.
    static int keyBit(int midiNote) {
        if (midiNote < LOWEST_NOTE || midiNote > HIGHEST_NOTE)
            return -1;
        if (midiNote <= 64)
            return LOWER_KEYS_FIRST_BIT + (midiNote - LOWEST_NOTE);
        return UPPER_KEYS_FIRST_BIT + (midiNote - 65);
    }

    // Volume codes 0..31 are stored bit-reversed: value bit i in frame bit first + i.
    int volumeCode(int firstBit) const {
        int value = 0;
        for (int i = 0; i < 5; ++i)
            if (bit(firstBit + i))
                value |= 1 << i;
        return value;
    }
    void setVolumeCode(int firstBit, int value) {
        for (int i = 0; i < 5; ++i)
            setBit(firstBit + i, ((value >> i) & 1) != 0);
    }
    int bassVolume() const { return volumeCode(BASS_VOLUME_FIRST_BIT); }
    int trebleVolume() const { return volumeCode(TREBLE_VOLUME_FIRST_BIT); }
    void setBassVolume(int value) { setVolumeCode(BASS_VOLUME_FIRST_BIT, value); }
    void setTrebleVolume(int value) { setVolumeCode(TREBLE_VOLUME_FIRST_BIT, value); }
};

static_assert(sizeof(PianocorderFrame) == 16, "a frame is exactly 16 bytes");
