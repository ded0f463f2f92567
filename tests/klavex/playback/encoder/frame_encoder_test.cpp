#include "klavex/playback/encoder/frame_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bit times that give a key's event each lead: 2 when the bit time is 64 or more before the key's
// bit, 0 when it is 64 or more after it, else 1.
constexpr int LOW_NOTE = 25;   // frame bit 16
constexpr int HIGH_NOTE = 104; // frame bit 111

std::vector<PianocorderFrame> emitFrames(FrameEncoder &encoder, int count) {
    std::vector<PianocorderFrame> frames;
    for (int i = 0; i < count; i++)
        frames.push_back(encoder.emit());
    return frames;
}

bool keyDown(const PianocorderFrame &frame, int note) {
    return frame.bit(PianocorderFrame::keyBit(note));
}

// Indices of the frames in which the note is down.
std::vector<int> framesWithKey(const std::vector<PianocorderFrame> &frames, int note) {
    std::vector<int> indices;
    for (int i = 0; i < static_cast<int>(frames.size()); i++)
        if (keyDown(frames[i], note))
            indices.push_back(i);
    return indices;
}

std::vector<int> framesWithBit(const std::vector<PianocorderFrame> &frames, int bit) {
    std::vector<int> indices;
    for (int i = 0; i < static_cast<int>(frames.size()); i++)
        if (frames[i].bit(bit))
            indices.push_back(i);
    return indices;
}

std::vector<int> range(int first, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; i++)
        values.push_back(first + i);
    return values;
}

// The volume code of a lone stroke, read from the first frame in which it sounds.
int codeOfLoneStroke(FrameEncoder &encoder, int note, int velocity) {
    encoder.reset();
    encoder.setTick(64);
    encoder.noteEvent(note, velocity);
    for (const PianocorderFrame &frame : emitFrames(encoder, 16))
        if (keyDown(frame, note))
            return note <= 64 ? frame.bassVolume() : frame.trebleVolume();
    return -1;
}

TEST(FrameEncoderTest, IdleFramesHaveBothVolumeCodesOneAndTheEndMark) {
    FrameEncoder encoder;
    // Volume code 1 bit-reversed is bit 3 (bass) and bit 67 (treble).
    const uint8_t idle[16] = {0x10, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0xFD};
    for (const PianocorderFrame &frame : emitFrames(encoder, 20))
        ASSERT_EQ(0, std::memcmp(frame.bytes, idle, 16));
}

TEST(FrameEncoderTest, VelocitiesMapToVolumeCodesOfTheRange) {
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    struct Case {
        int velocity, code;
    } cases[] = {{1, 0}, {35, 0}, {50, 2}, {62, 6}, {80, 21}, {90, 31}, {127, 31}};
    for (const Case &c : cases) {
        EXPECT_EQ(codeOfLoneStroke(encoder, 40, c.velocity), c.code) << "bass, velocity " << c.velocity;
        EXPECT_EQ(codeOfLoneStroke(encoder, 90, c.velocity), c.code) << "treble, velocity " << c.velocity;
    }
}

TEST(FrameEncoderTest, AnEmptyRangeMeansThirtyToNinetyFive) {
    FrameEncoder empty, fallback;
    empty.setRange(50, 50);
    fallback.setRange(30, 95);
    FrameEncoder reversed;
    reversed.setRange(90, 35);
    for (int velocity = 1; velocity < 128; velocity++) {
        int expected = codeOfLoneStroke(fallback, 60, velocity);
        ASSERT_EQ(codeOfLoneStroke(empty, 60, velocity), expected) << velocity;
        ASSERT_EQ(codeOfLoneStroke(reversed, 60, velocity), expected) << velocity;
    }
    EXPECT_EQ(codeOfLoneStroke(fallback, 60, 30), 0);
    EXPECT_EQ(codeOfLoneStroke(fallback, 60, 95), 31);
}

// A key struck and released at once sounds for the minimum stroke of its volume code; the lead
// moves it: the frame leaves 8 emits after its slot, minus the stroke's length and lead.
TEST(FrameEncoderTest, AShortStrokeLastsItsMinimumHoldAndMovesWithItsLead) {
    struct Case {
        int velocity, hold; // with setRange(35, 90): codes 0, 6, 21, 31
    } holds[] = {{35, 4}, {62, 3}, {80, 2}, {90, 1}};
    struct Lead {
        int note, tick, lead;
    } leads[] = {{LOW_NOTE, 100, 0}, {60, 20, 1}, {HIGH_NOTE, 0, 2}};
    for (const Case &h : holds) {
        for (const Lead &l : leads) {
            SCOPED_TRACE(testing::Message() << "velocity " << h.velocity << ", lead " << l.lead);
            FrameEncoder encoder;
            encoder.setRange(35, 90);
            encoder.setTick(l.tick);
            encoder.noteEvent(l.note, h.velocity);
            encoder.noteEvent(l.note, 0);
            int first = 8 - (h.hold + l.lead - 1);
            EXPECT_EQ(framesWithKey(emitFrames(encoder, 20), l.note), range(first, h.hold));
        }
    }
}

TEST(FrameEncoderTest, ReleaseAfterTheMinimumHoldEndsTheStrokeWhereItLands) {
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    encoder.setTick(64);
    encoder.noteEvent(60, 35); // code 0, lead 1: from frame 4 on
    auto frames = emitFrames(encoder, 6);
    encoder.noteEvent(60, 0); // lands in the slot of frame 14; with lead 1, up from frame 13
    auto later = emitFrames(encoder, 14);
    frames.insert(frames.end(), later.begin(), later.end());
    EXPECT_EQ(framesWithKey(frames, 60), range(4, 9));
}

// A second note-on of a key that is still down (code 0, lead 1: frames 4..7 are its minimum stroke).
TEST(FrameEncoderTest, ARestrikeStartsLaterRatherThanCutTheEarlierStroke) {
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    encoder.setTick(64);
    encoder.noteEvent(HIGH_NOTE, 35);
    auto frames = emitFrames(encoder, 3);
    encoder.setTick(0); // lead 2 would put the release gap on frames 7 and 8
    encoder.noteEvent(HIGH_NOTE, 90);
    auto later = emitFrames(encoder, 13);
    frames.insert(frames.end(), later.begin(), later.end());
    // With lead 1 the gap is frames 8 and 9, and the earlier stroke keeps its four frames.
    EXPECT_EQ(framesWithKey(frames, HIGH_NOTE), (std::vector<int>{4, 5, 6, 7, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(frames[7].trebleVolume(), 0);
    EXPECT_EQ(frames[10].trebleVolume(), 31);
}

TEST(FrameEncoderTest, ACutStrokeMovesToAVolumeWithAShorterMinimumHold) {
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    encoder.setTick(64);
    encoder.noteEvent(HIGH_NOTE, 35); // code 0 from frame 4
    encoder.setTick(0);
    encoder.noteEvent(HIGH_NOTE, 90); // in the same frame: even with lead 0 the gap is frames 6 and 7
    auto frames = emitFrames(encoder, 12);
    EXPECT_EQ(framesWithKey(frames, HIGH_NOTE), (std::vector<int>{4, 5, 8, 9, 10, 11}));
    // What is left of the first stroke plays at code 3, the first code with a 3-frame minimum.
    EXPECT_EQ(frames[4].trebleVolume(), 3);
    EXPECT_EQ(frames[5].trebleVolume(), 3);
    EXPECT_EQ(frames[8].trebleVolume(), 31);
}

TEST(FrameEncoderTest, KeysAndPedalsHeldTooLongGoUpByThemselves) {
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    encoder.setTick(64);
    encoder.noteEvent(60, 100);
    encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 127);
    auto frames = emitFrames(encoder, 2700);
    // The stroke starts at frame 7 (code 31, lead 1), the pedal at frame 5.
    EXPECT_EQ(framesWithKey(frames, 60), range(7, 1582));
    EXPECT_EQ(framesWithBit(frames, PianocorderFrame::SUSTAIN_PEDAL_BIT), range(5, 2637));
}

TEST(FrameEncoderTest, ASustainPressTakenBackInTheSameFrameNeverSounds) {
    struct Case {
        int framesHeld;
        std::vector<int> sounding;
    } cases[] = {
        {0, {}},
        {1, range(5, 4)}, // the press's lead of 4 frames sounds; the release lands in the next slot
        {6, range(5, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.framesHeld);
        FrameEncoder encoder;
        encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 42);
        auto frames = emitFrames(encoder, c.framesHeld);
        encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 41);
        auto later = emitFrames(encoder, 30 - c.framesHeld);
        frames.insert(frames.end(), later.begin(), later.end());
        EXPECT_EQ(framesWithBit(frames, PianocorderFrame::SUSTAIN_PEDAL_BIT), c.sounding);
    }
}

TEST(FrameEncoderTest, ASustainPressHasAReleaseGapBeforeIt) {
    FrameEncoder encoder;
    encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 100);
    auto frames = emitFrames(encoder, 12);
    encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 0);
    encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 100);
    auto later = emitFrames(encoder, 12);
    frames.insert(frames.end(), later.begin(), later.end());
    // Up for the four frames before the new press, which sounds from frame 17 on.
    EXPECT_EQ(framesWithBit(frames, PianocorderFrame::SUSTAIN_PEDAL_BIT),
              (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 21, 22, 23}));
}

TEST(FrameEncoderTest, PedalThresholdsAndRepeatedValues) {
    struct Case {
        int pedal, value;
        bool down;
    } cases[] = {
        {FrameEncoder::SUSTAIN_PEDAL, 41, false},
        {FrameEncoder::SUSTAIN_PEDAL, 42, true},
        {FrameEncoder::SOFT_PEDAL, 63, false},
        {FrameEncoder::SOFT_PEDAL, 64, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pedal " << c.pedal << " value " << c.value);
        FrameEncoder encoder;
        encoder.pedalEvent(c.pedal, c.value);
        auto frames = emitFrames(encoder, 8);
        encoder.pedalEvent(c.pedal, c.value); // no change: nothing happens
        auto later = emitFrames(encoder, 12);
        frames.insert(frames.end(), later.begin(), later.end());
        int bit = c.pedal == FrameEncoder::SOFT_PEDAL ? PianocorderFrame::SOFT_PEDAL_BIT
                                                      : PianocorderFrame::SUSTAIN_PEDAL_BIT;
        std::vector<int> sounding = framesWithBit(frames, bit);
        if (!c.down) {
            EXPECT_TRUE(sounding.empty());
            continue;
        }
        // The soft pedal's lead exceeds the ring, so it is down from the very next frame.
        int first = c.pedal == FrameEncoder::SOFT_PEDAL ? 0 : 5;
        EXPECT_EQ(sounding, range(first, 20 - first));
    }
}

TEST(FrameEncoderTest, ASoftPressTakenBackEarlyStaysOnlyInTheFramesAlreadyCommitted) {
    FrameEncoder encoder;
    encoder.pedalEvent(FrameEncoder::SOFT_PEDAL, 127);
    auto frames = emitFrames(encoder, 3);
    encoder.pedalEvent(FrameEncoder::SOFT_PEDAL, 0); // before its 18 frames of lead have passed
    auto later = emitFrames(encoder, 10);
    frames.insert(frames.end(), later.begin(), later.end());
    // Frames 0..2 had left; the slot leaving next (frame 3) is not changed any more.
    EXPECT_EQ(framesWithBit(frames, PianocorderFrame::SOFT_PEDAL_BIT), range(0, 4));
}

TEST(FrameEncoderTest, VolumeIsTheWeightedMeanOfFreshStrokes) {
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    encoder.setTick(64);
    encoder.noteEvent(30, 35); // code 0: frames 4..7 fresh (counts 0..3), weights 2, 2, 1, 1
    encoder.noteEvent(40, 90); // code 31: frames 7 and 8 (counts 0, 1), weight 2
    auto frames = emitFrames(encoder, 12);
    EXPECT_EQ(frames[6].bassVolume(), 0);
    // Frame 7: (0 x 1 + 31 x 2) / 3 = 20.67 -> 21.
    EXPECT_EQ(frames[7].bassVolume(), 21);
    // Frame 8: only the code-31 stroke is fresh (the code-0 one is 4 frames old).
    EXPECT_EQ(frames[8].bassVolume(), 31);
    // Frame 10: the code-31 stroke is 3 frames old, too old for a code above 20.
    EXPECT_EQ(frames[10].bassVolume(), 1);
    EXPECT_EQ(frames[7].trebleVolume(), 1);
}

TEST(FrameEncoderTest, SplitModeFollowsTheKeysAroundTheSplit) {
    // All strokes at bit time 64 (lead 1); in frame 7 the code-0 strokes are 3 frames old (weight 1)
    // and the code-31 strokes new (weight 2).
    struct Case {
        const char *name;
        std::vector<int> soft, loud; // notes struck at velocity 35 (code 0) and 90 (code 31)
        int mode;
    } cases[] = {
        {"no split key", {30}, {90}, 0},
        // Note 64 loud among soft bass keys: it fits the treble volume.
        {"64 with the treble", {30, 32, 34, 36, 38}, {64, 90}, 2},
        // Notes 65 and 66 soft among loud treble keys: they fit the bass volume.
        {"65 and 66 with the bass", {30, 65, 66}, {80, 84, 90}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameEncoder encoder;
        encoder.setRange(35, 90);
        encoder.setTick(64);
        for (int note : c.soft)
            encoder.noteEvent(note, 35);
        for (int note : c.loud)
            encoder.noteEvent(note, 90);
        PianocorderFrame frame = emitFrames(encoder, 8)[7];
        EXPECT_EQ(frame.bit(PianocorderFrame::SPLIT_MODE_FIRST_BIT), c.mode == 2);
        EXPECT_EQ(frame.bit(PianocorderFrame::SPLIT_MODE_FIRST_BIT + 1), c.mode == 1);
    }
}

TEST(FrameEncoderTest, NotesOutsideTheKeyboardAndStrayReleasesChangeNothing) {
    FrameEncoder encoder, idle;
    for (int note : {-1, 0, 24, 105, 127, 128, 300})
        encoder.noteEvent(note, 100);
    encoder.noteEvent(60, 0);
    encoder.pedalEvent(2, 127);
    encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 0);
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(0, std::memcmp(encoder.emit().bytes, idle.emit().bytes, 16)) << i;
}

TEST(FrameEncoderTest, ResetForgetsKeysPedalsAndTheTick) {
    FrameEncoder encoder, fresh;
    encoder.setTick(100);
    encoder.noteEvent(60, 100);
    encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 127);
    encoder.emit();
    encoder.reset();
    // The same events after a reset give the frames of a fresh encoder: the tick is 0 again and the
    // pedal counts as up, so pressing it again is a change.
    for (FrameEncoder *e : {&encoder, &fresh}) {
        e->noteEvent(HIGH_NOTE, 100);
        e->pedalEvent(FrameEncoder::SUSTAIN_PEDAL, 127);
    }
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(0, std::memcmp(encoder.emit().bytes, fresh.emit().bytes, 16)) << i;
    EXPECT_EQ(0, std::memcmp(encoder.lastFrame().bytes, fresh.lastFrame().bytes, 16));
}

} // namespace
