// Frame volume and transposition.
#include "klavex/playback/converter/frame_adjust.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int KEY_COUNT = 80;
constexpr int LOWER_KEY_COUNT = 40;

// The file's offset goes in before the scaling: code 20 with offset 2 and volume -8 gives 22 * 24
// / 32 = 16, with volume 8 it gives 30. The clamp comes last, so a sum outside 0..31 still takes
// part in the scaling.
int adjustedCode(int code, int fileOffset, int volumeOffset) {
    int c = code + fileOffset;
    if (volumeOffset < 0)
        c = c * (volumeOffset + 32) / 32;
    else
        c = c + volumeOffset;
    return std::clamp(c, 0, 31);
}

int keyBitOf(int key) {
    return key < LOWER_KEY_COUNT ? PianocorderFrame::LOWER_KEYS_FIRST_BIT + key
                                 : PianocorderFrame::UPPER_KEYS_FIRST_BIT + (key - LOWER_KEY_COUNT);
}
} // namespace

void applyFrameSongVolume(PianocorderFrame &frame, int bassVolumeOffset, int trebleVolumeOffset,
                          int volumeOffset) {
    int bass = adjustedCode(frame.bassVolume(), bassVolumeOffset, volumeOffset);
    int treble = adjustedCode(frame.trebleVolume(), trebleVolumeOffset, volumeOffset);
    frame.bytes[0] &= 0xC0;
    frame.setBassVolume(bass);
    frame.bytes[8] &= 0xE0;
    frame.setTrebleVolume(treble);
}

void transposeKeys(PianocorderFrame &frame, int semitones) {
    if (semitones == 0)
        return;
    // The bits are rewritten in place, so the shift must read from a copy or it would pick up keys
    // already moved. With semitones 3, key 10 takes key 7 and keys 0..2 go off.
    bool keys[KEY_COUNT];
    for (int key = 0; key < KEY_COUNT; key++)
        keys[key] = frame.bit(keyBitOf(key));
    for (int key = 0; key < KEY_COUNT; key++) {
        int source = key - semitones;
        frame.setBit(keyBitOf(key), source >= 0 && source < KEY_COUNT && keys[source]);
    }
}
