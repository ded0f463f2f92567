/*
 * Turns Pianocorder frames into MIDI by comparing their bits with the states kept from the frame
 * before, so that a held key or drum is not struck again. Keys and pedals go to channel 1, the
 * drums of roll types 7 and 8 to channel 10, and the extra notes of type 7 to channel 5. When the
 * transposition changes, the key and channel 5 decoders each silence their channel and forget its
 * states, so notes still held are struck again at the new pitch in the same call. The states must
 * therefore follow what was really sent.
 */
#include "klavex/playback/convertermidi/converter_midi.h"

#include "klavex/settings/settings.h"

#include <algorithm>

namespace {

// Loudness of a Pianocorder volume code 0..31 as a fraction of the velocity range: the sum of the
// weights of the code's set bits (bits 0..4 weigh 0.0317314457, 0.0698091806, 0.1539908396,
// 0.2684968485 and 0.475971686).
const double DECODER_LOUDNESS[32] = {
    0.0,          0.0317314457, 0.0698091806, 0.1015406263, 0.1539908396, 0.1857222853, 0.2238000202,
    0.2555314659, 0.2684968485, 0.3002282943, 0.3383060291, 0.3700374749, 0.4224876881, 0.4542191338,
    0.4922968687, 0.5240283145, 0.475971686,  0.5077031317, 0.5457808666, 0.5775123124, 0.6299625256,
    0.6616939713, 0.6997717062, 0.731503152,  0.7444685345, 0.7761999803, 0.8142777151, 0.8460091609,
    0.8984593741, 0.9301908199, 0.9682685547, 1.0,
};

// Roll type 7 drums, one per frame bit 56..63: notes on channel 10 and their base velocity.
struct Drum7 {
    uint8_t firstNote;
    uint8_t secondNote; // 0 = none
    int baseVelocity;
};
// The second entry strikes two notes, 36 and 55, for its one bit.
const Drum7 DRUMS_7[8] = {
    {36, 0, 98}, {36, 55, 98}, {36, 0, 98}, {54, 0, 105}, {38, 0, 88}, {38, 0, 88}, {76, 0, 95}, {81, 0, 92},
};

// Roll type 8 drums: frame bits 8..15, then 56..63 (0 = no note).
const uint8_t DRUMS_8[16] = {0, 55, 64, 63, 40, 61, 82, 75, 0, 60, 70, 36, 0, 0, 0, 0};

constexpr uint8_t CHANNEL_1_CONTROLLER = 0xB0;
constexpr uint8_t CHANNEL_5_NOTE_OFF = 0x84;
constexpr uint8_t CHANNEL_5_NOTE_ON = 0x94;
constexpr uint8_t DRUM_NOTE_OFF = 0x89;
constexpr uint8_t DRUM_NOTE_ON = 0x99;

constexpr int SOFT_CONTROLLER = 67;
constexpr int SUSTAIN_CONTROLLER = 64;

// Sums are formed in 64 bits: the live values and settings may hold any 32-bit value.
uint8_t velocityByte(int64_t value) {
    // The floor is 1 because a note-on with velocity 0 would count as a note-off.
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 1, 127));
}

uint8_t noteByte(int64_t value) {
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 127));
}

// Whether a key sounds at the bass volume for split mode 0..3 (the rest use the treble volume).
bool usesBassVolume(int splitMode, int64_t note) {
    switch (splitMode) {
    case 0:
        return note <= 64;
    case 1:
        return note <= 66;
    case 2:
        return note <= 63;
    default:
        // Mode 1 with note 64 taken out: 63, 65 and 66 take the bass volume, 64 the treble volume.
        return note <= 66 && note != 64;
    }
}

} // namespace

void ConverterMidi::frameToMidi(const PianocorderFrame &frame, int volumeOffset, MidiOutList &list) {
    int transpose = liveTransposeOffset.load(std::memory_order_relaxed);
    // With keyDown cleared, the key loop below sees held keys as newly pressed. A key that sounded
    // as note 60 at transposition 0 is silenced by controller 123 and struck again as 62 after a
    // change to 2. Pedals still down are likewise sent again.
    if (transpose != keysTranspose) {
        keysTranspose = transpose;
        midiTranspose = transpose;
        list.addShort(CHANNEL_1_CONTROLLER, 123, 0);
        list.addShort(CHANNEL_1_CONTROLLER, SOFT_CONTROLLER, 0);
        list.addShort(CHANNEL_1_CONTROLLER, SUSTAIN_CONTROLLER, 0);
        std::fill(std::begin(keyDown), std::end(keyDown), false);
        softDown = false;
        sustainDown = false;
    }

    // The sum is clamped once, at the end: code 4 with offsets -5 and 3 gives 2, where clamping
    // after each step would give 3. The range 0..31 also keeps the code inside DECODER_LOUDNESS.
    auto bassVolume =
        std::clamp<int64_t>(int64_t{frame.bassVolume()} + song.bassVolumeOffset + volumeOffset, 0, 31);
    auto trebleVolume =
        std::clamp<int64_t>(int64_t{frame.trebleVolume()} + song.trebleVolumeOffset + volumeOffset, 0, 31);
    // The first bit weighs 2, so bits 1 and 0 select mode 2.
    int splitMode = 2 * frame.bit(PianocorderFrame::SPLIT_MODE_FIRST_BIT) +
                    frame.bit(PianocorderFrame::SPLIT_MODE_FIRST_BIT + 1);

    // Pedal changes are queued ahead of the keys, so notes starting in this frame meet the pedals
    // already set.
    bool soft = frame.bit(PianocorderFrame::SOFT_PEDAL_BIT);
    if (soft != softDown) {
        softDown = soft;
        list.addShort(CHANNEL_1_CONTROLLER, SOFT_CONTROLLER, soft ? 127 : 0);
    }
    bool sustain = frame.bit(PianocorderFrame::SUSTAIN_PEDAL_BIT);
    if (sustain != sustainDown) {
        sustainDown = sustain;
        list.addShort(CHANNEL_1_CONTROLLER, SUSTAIN_CONTROLLER, sustain ? 127 : 0);
    }

    for (int key = 0; key < 80; key++) {
        bool lower = key < 40;
        int bit = lower ? PianocorderFrame::LOWER_KEYS_FIRST_BIT + key
                        : PianocorderFrame::UPPER_KEYS_FIRST_BIT + key - 40;
        bool down = frame.bit(bit);
        if (down == keyDown[key])
            continue;
        keyDown[key] = down;
        // Keys 0..39 are notes 25..64 and keys 40..79 notes 65..104, before transposition. The
        // note-off finds the pitch of its note-on because keysTranspose cannot change without
        // keyDown being cleared.
        int64_t note = int64_t{keysTranspose} + (lower ? 25 + key : 65 + key - 40);
        if (!down) {
            list.addShort(0x80, noteByte(note), 0);
            continue;
        }
        int64_t code = usesBassVolume(splitMode, note) ? bassVolume : trebleVolume;
        // Higher octaves a little softer; the octave term truncates toward zero.
        double velocity =
            midiRange * DECODER_LOUDNESS[code] + 0.5 + midiMin - static_cast<double>((note - 60) / 12);
        // The 0.5 in the sum makes this cast round to the nearest value: with midiMin 35,
        // midiRange 55, code 31 and note 84, the sum is 55 + 0.5 + 35 - 2 = 88.5, sent as 88. Code
        // 0 is not silent, since midiMin is still added. The clamp has to come before the cast, as
        // converting a double outside the range of uint8_t is undefined.
        list.addShort(0x90, noteByte(note), static_cast<uint8_t>(std::clamp(velocity, 1.0, 127.0)));
    }
}

void ConverterMidi::decodeExtras7(const PianocorderFrame &frame, MidiOutList &list) {
    int volumeOffset = liveVolumeOffset.load(std::memory_order_relaxed);
    // Drums are left out of the transposition, because on channel 10 the note number selects the
    // instrument and not a pitch.
    for (int i = 0; i < 8; i++) {
        bool down = frame.bit(56 + i);
        if (down == drums7Down[i])
            continue;
        drums7Down[i] = down;
        const Drum7 &drum = DRUMS_7[i];
        if (down) {
            // A base of 98 gives 66 at volume offset 0.
            uint8_t velocity = velocityByte(int64_t{drum.baseVelocity} + volumeOffset - 32);
            list.addShort(DRUM_NOTE_ON, drum.firstNote, velocity);
            if (drum.secondNote != 0)
                list.addShort(DRUM_NOTE_ON, drum.secondNote, velocity);
        } else {
            list.addShort(DRUM_NOTE_OFF, drum.firstNote, 0);
            if (drum.secondNote != 0)
                list.addShort(DRUM_NOTE_OFF, drum.secondNote, 0);
        }
    }

    int transpose = liveTransposeOffset.load(std::memory_order_relaxed);
    // Compared with this decoder's own copy, because frameToMidi may already have put the new
    // value into midiTranspose.
    if (transpose != channel5Transpose) {
        channel5Transpose = transpose;
        midiTranspose = transpose;
        list.addShort(0xB4, 123, 0);
        std::fill(std::begin(channel5Down), std::end(channel5Down), false);
    }

    // Bit 66 switches the channel-5 instrument on; key-downs while it is off are not sounded and
    // stay up, so they sound once it comes on while still held.
    bool instrumentOn = frame.bit(66);
    for (int i = 0; i < 23; i++) {
        bool down = frame.bit(89 + i);
        if (down == channel5Down[i])
            continue;
        int64_t note = int64_t{channel5Transpose} + 82 + i;
        // Releases do not depend on bit 66, so a note struck while it was set still ends after it
        // has gone off.
        if (!down) {
            channel5Down[i] = false;
            list.addShort(CHANNEL_5_NOTE_OFF, noteByte(note), 0);
        } else if (instrumentOn) {
            channel5Down[i] = true;
            list.addShort(CHANNEL_5_NOTE_ON, noteByte(note), velocityByte(int64_t{volumeOffset} + 60));
        }
    }
}

void ConverterMidi::decodeExtras8(PianocorderFrame &frame, MidiOutList &list) {
    int volumeOffset = liveVolumeOffset.load(std::memory_order_relaxed);
    for (int i = 0; i < 16; i++) {
        // Entries 0..7 read bits 8..15 and entries 8..15 read bits 56..63, the order of DRUMS_8.
        int bit = i < 8 ? 8 + i : 56 + i - 8;
        bool down = frame.bit(bit);
        if (down == drums8Down[i])
            continue;
        drums8Down[i] = down;
        uint8_t note = DRUMS_8[i];
        if (note == 0)
            continue;
        // The base of 112 leaves room for 15 more before the clamp: an offset of 20 gives 127, not
        // 132.
        if (down)
            list.addShort(DRUM_NOTE_ON, note, velocityByte(int64_t{volumeOffset} + 112));
        else
            list.addShort(DRUM_NOTE_OFF, note, 0);
    }
    // Has to follow the loop, which reads its drum bits from these two bytes.
    frame.bytes[PianocorderFrame::DISPLAY_BYTE] = 0;
    frame.bytes[PianocorderFrame::EXTRA_BYTE] = 0;
}
