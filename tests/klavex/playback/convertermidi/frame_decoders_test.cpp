// Pianocorder data turned into MIDI: keys and pedals on channel 1, and the extra instruments of
// roll types 7 and 8.
#include "tests/klavex/playback/convertermidi/converter_midi_fixture.h"

#include "klavex/settings/settings.h"

#include <gmock/gmock.h>

#include <initializer_list>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Volume codes go in first and single bits last, because bits 0 and 1 share byte 0 with the bass
// code, and bits 64 to 66 share byte 8 with the treble code.
PianocorderFrame frameWith(std::initializer_list<int> bits, int bassCode = 0, int trebleCode = 0) {
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.setBassVolume(bassCode);
    frame.setTrebleVolume(trebleCode);
    for (int bit : bits)
        frame.setBit(bit, true);
    return frame;
}

int key(int note) {
    return PianocorderFrame::keyBit(note);
}

class FrameDecodersTest : public ConverterMidiTest {
  protected:
    void SetUp() override {
        ConverterMidiTest::SetUp();
        // The velocities worked out in the tests below rest on this range: code 0 gives 35 and
        // code 31 gives 90.
        midi->setVelocityRange(35, 90);
    }

    // The list is new on each call but the converter keeps its key and pedal states, so a result
    // holds only what changed since the previous frame.
    std::vector<std::string> toMidi(const PianocorderFrame &frame, int volumeOffset = 0) {
        MidiOutList list;
        midi->frameToMidi(frame, volumeOffset, list);
        return texts(list);
    }
    std::vector<std::string> extras7(const PianocorderFrame &frame) {
        MidiOutList list;
        midi->decodeExtras7(frame, list);
        return texts(list);
    }
    // Takes the frame by non-const reference because decodeExtras8 clears the drum bytes it has
    // read.
    std::vector<std::string> extras8(PianocorderFrame &frame) {
        MidiOutList list;
        midi->decodeExtras8(frame, list);
        return texts(list);
    }
};

} // namespace

TEST_F(FrameDecodersTest, KeysSoundOnChangeWithOctaveShadedVelocity) {
    // Volume code 16 is 0.475971686 of the range 35..90.
    PianocorderFrame down = frameWith({key(48), key(60), key(96)}, 16, 16);
    // 0.47597 * 55 + 35.5 is 61.7, cut to 61. One is taken off per octave above 60 and added per
    // octave below: 62 at note 48, 61 at 60, 58 at 96.
    EXPECT_THAT(toMidi(down), ElementsAre("90 30 3E", "90 3C 3D", "90 60 3A")); // 62, 61, 58
    EXPECT_THAT(toMidi(down), IsEmpty());
    // Keys missing from the new frame are released in ascending order, while key 60 is held and
    // says nothing.
    EXPECT_THAT(toMidi(frameWith({key(60)}, 16, 16)), ElementsAre("80 30 00", "80 60 00"));
    EXPECT_THAT(toMidi(frameWith({}, 16, 16)), ElementsAre("80 3C 00"));
}

TEST_F(FrameDecodersTest, SplitModeChoosesBassOrTrebleVolume) {
    struct Case {
        int splitMode, note;
        bool bass;
    };
    // Modes 0, 1 and 2 change from bass to treble after notes 64, 66 and 63. Mode 3 has no single
    // split point: 64 takes the treble volume but 66 the bass.
    const Case cases[] = {
        {0, 64, true},  {0, 65, false}, {1, 66, true}, {1, 67, false}, {2, 63, true},
        {2, 64, false}, {3, 64, false}, {3, 66, true}, {3, 67, false},
    };
    for (const Case &c : cases) {
        midi->midiReset(); // clears the key states between cases
        // The codes lie at opposite ends of the range, so the velocity alone shows which volume
        // was used.
        PianocorderFrame frame = frameWith({key(c.note)}, 31, 0);
        frame.setBit(64, (c.splitMode & 2) != 0);
        frame.setBit(65, (c.splitMode & 1) != 0);
        // Code 31 gives 90 at note 60, code 0 gives 35; the octave term is 0 for notes 60..71.
        int velocity = (c.bass ? 90 : 35) - (c.note - 60) / 12;
        const uint8_t expected[] = {0x90, static_cast<uint8_t>(c.note), static_cast<uint8_t>(velocity)};
        EXPECT_THAT(toMidi(frame), ElementsAre(hexOf(expected, 3)))
            << "split mode " << c.splitMode << " note " << c.note;
    }
}

TEST_F(FrameDecodersTest, VolumeOffsetsAddToTheCodesWithinRange) {
    // The song's offset and the one passed to frameToMidi are added to the frame's code before the
    // sum is held within 0..31.
    midi->song.bassVolumeOffset = -10;
    midi->song.trebleVolumeOffset = 20;
    // bass: 16 - 10 + 3 = 9 (0.3002282943): 55 * 0.3002 + 35.5 gives 52; treble: 16 + 20 + 3 is held
    // at 31 (1.0): 90.5 - 2 at note 84 gives 88.
    EXPECT_THAT(toMidi(frameWith({key(60), key(84)}, 16, 16), 3), ElementsAre("90 3C 34", "90 54 58"));
    // Forgets that key 60 is down; otherwise the next frame would bring no note-on for it.
    midi->midiReset();
    EXPECT_THAT(toMidi(frameWith({key(60)}, 2, 0), -10), ElementsAre("90 3C 23")); // code 0: 35
}

TEST_F(FrameDecodersTest, PedalChangesBecomeControllers) {
    EXPECT_THAT(toMidi(frameWith({0})), ElementsAre("B0 43 7F"));
    // The soft pedal is still down from the previous frame, so only the sustain pedal is reported.
    EXPECT_THAT(toMidi(frameWith({0, 1})), ElementsAre("B0 40 7F"));
    EXPECT_THAT(toMidi(frameWith({})), ElementsAre("B0 43 00", "B0 40 00"));
}

TEST_F(FrameDecodersTest, TranspositionChangeSilencesThenSoundsHeldKeysAtTheNewPitch) {
    PianocorderFrame frame = frameWith({1, key(60)}, 31, 31);
    EXPECT_THAT(toMidi(frame), ElementsAre("B0 40 7F", "90 3C 5A"));
    liveTransposeOffset = 2;
    // After silencing channel 1 and lifting both pedals, the decoder treats everything as
    // released, so the held sustain pedal and key are sent again, the key as 62 (3E hex).
    EXPECT_THAT(toMidi(frame), ElementsAre("B0 7B 00", "B0 43 00", "B0 40 00", "B0 40 7F", "90 3E 5A"));
    EXPECT_EQ(midi->midiTranspose, 2);
    // The release must use the new pitch, or the note sounding at 62 would hang.
    EXPECT_THAT(toMidi(frameWith({})), ElementsAre("B0 40 00", "80 3E 00"));
}

TEST_F(FrameDecodersTest, RollType7DrumsSoundBothNotesWithOffsetVelocity) {
    EXPECT_THAT(extras7(frameWith({57})), ElementsAre("99 24 42", "99 37 42")); // 98 - 32
    EXPECT_THAT(extras7(frameWith({57})), IsEmpty());
    // The release uses the note-off status of channel 10 for both notes of the bit.
    EXPECT_THAT(extras7(frameWith({})), ElementsAre("89 24 00", "89 37 00"));
    liveVolumeOffset = 100;
    // 98 - 32 + 100 = 166 is held at 127.
    EXPECT_THAT(extras7(frameWith({59, 63})), ElementsAre("99 36 7F", "99 51 7F"));
}

TEST_F(FrameDecodersTest, RollType7ChannelFiveSoundsOnlyWhileSwitchedOn) {
    EXPECT_THAT(extras7(frameWith({89})), IsEmpty());
    // Bit 66 is the switch; without it the same key bit gave nothing.
    EXPECT_THAT(extras7(frameWith({89, 66})), ElementsAre("94 52 3C"));      // note 82, velocity 60
    EXPECT_THAT(extras7(frameWith({89, 111})), IsEmpty());                   // switched off again
    // Only note 104 sounds. Note 82 has counted as held since it was first switched on, because
    // the frame without the switch sent no release and left the states alone.
    EXPECT_THAT(extras7(frameWith({66, 89, 111})), ElementsAre("94 68 3C")); // bit 111 is note 104
    liveVolumeOffset = -70;
    // Velocity 60 - 70 is held at 1, since 0 would mean note-off. Changes come in bit order, so
    // the release of 82 precedes note 83 and that of 104 follows it.
    EXPECT_THAT(extras7(frameWith({66, 90})), ElementsAre("84 52 00", "94 53 01", "84 68 00"));
}

TEST_F(FrameDecodersTest, TranspositionChangeReachesBothDecodersOfAFrame) {
    PianocorderFrame frame = frameWith({66, 89, key(60)}, 31, 31);
    extras7(frame);
    toMidi(frame);
    liveTransposeOffset = 1;
    // This decoder silences channel 5 only and must leave the change visible for frameToMidi,
    // which still has to silence channel 1.
    EXPECT_THAT(extras7(frame), ElementsAre("B4 7B 00", "94 53 3C"));
    // Bit 89 also counts as key 82, moved up to 83 (53 hex); it lies one octave step above 60,
    // hence 89 instead of 90.
    EXPECT_THAT(toMidi(frame), ElementsAre("B0 7B 00", "B0 43 00", "B0 40 00", "90 3D 5A", "90 53 59"));
}

TEST_F(FrameDecodersTest, ResetClearsDecoderStates) {
    PianocorderFrame frame = frameWith({66, 89, 57, key(60)}, 31, 31);
    extras7(frame);
    toMidi(frame);
    midi->midiReset();
    // The same frame as before the reset sounds in full again, drums and channel 5 included.
    EXPECT_THAT(extras7(frame), ElementsAre("99 24 42", "99 37 42", "94 52 3C"));
    EXPECT_THAT(toMidi(frame), ElementsAre("90 3C 5A", "90 52 59")); // bit 89 is also key 82
}

TEST_F(FrameDecodersTest, RollType8DrumsFromBytesOneAndSevenWhichAreThenCleared) {
    PianocorderFrame frame = frameWith({8, 9, 59});
    frame.bytes[PianocorderFrame::DISPLAY_BYTE] |= 0x01; // bit 15: note 75
    // Velocity is 112 (70 hex) before the live offset. Four bits are set in bytes 1 and 7 but
    // three notes come out.
    EXPECT_THAT(extras8(frame), ElementsAre("99 37 70", "99 4B 70", "99 24 70"));
    EXPECT_EQ(frame.bytes[1], 0);
    EXPECT_EQ(frame.bytes[7], 0);
    // A new frame is needed because the first one has lost its drum bits. The states live on in
    // the converter, so the still-held bit 9 is silent here.
    PianocorderFrame up = frameWith({9});
    EXPECT_THAT(extras8(up), ElementsAre("89 4B 00", "89 24 00"));
    liveVolumeOffset = 20;
    PianocorderFrame loud = frameWith({10});
    // 112 + 20 = 132 is held at 127.
    EXPECT_THAT(extras8(loud), ElementsAre("89 37 00", "99 40 7F"));
}

TEST_F(FrameDecodersTest, ExtremeSettingsAndOffsetsStayWithinMidiValues) {
    midi->setVelocityRange(INT32_MIN, INT32_MAX);
    // The true width of this range does not fit into 32 bits, so it is held at the largest value
    // instead of wrapping.
    EXPECT_EQ(midi->midiRange, INT32_MAX);
    midi->buildVelocityRemap(INT32_MIN);
    // Even the lowest possible offset leaves 1, not 0, so a struck note is never turned into a
    // note-off.
    EXPECT_EQ(midi->velocityRemap[127], 1);
    midi->buildVelocityRemap(INT32_MAX);
    EXPECT_EQ(midi->velocityRemap[1], 127);

    midi->setVelocityRange(0, INT32_MAX);
    // Three offsets at the 32-bit maximum now meet in one sum, which would turn negative if it
    // wrapped and so give the quietest velocity instead of 127.
    liveVolumeOffset = INT32_MAX;
    midi->song.bassVolumeOffset = INT32_MAX;
    EXPECT_THAT(toMidi(frameWith({key(60)}, 16, 16), INT32_MAX), ElementsAre("90 3C 7F"));
    PianocorderFrame drums = frameWith({9, 57, 66, 89});
    // Has to run before decodeExtras8, which clears byte 7 and with it bit 57.
    EXPECT_THAT(extras7(drums), ElementsAre("99 24 7F", "99 37 7F", "94 52 7F"));
    EXPECT_THAT(extras8(drums), ElementsAre("99 37 7F", "99 3C 7F"));
    liveTransposeOffset = INT32_MIN;
    // Pitch 60 plus the lowest offset is held at note 0. The key was already down, so it is
    // sounded again because of the transposition change.
    EXPECT_THAT(toMidi(frameWith({key(60)})), ElementsAre("B0 7B 00", "B0 43 00", "B0 40 00", "90 00 7F"));
}
