// Songs of one recording: a run of blank frames parts two songs only where both sides play keys.
#include "klavex/playback/tapedecoder/song_cutter.h"

#include <gtest/gtest.h>

namespace {

constexpr double CUTTER_SAMPLE_RATE = 48000;
// With 128 bits to a frame this is 48000 * 128 / 4500 = 1365.33 samples, not a whole number, so
// positions stay doubles.
constexpr double CUTTER_FRAME_SAMPLES = CUTTER_SAMPLE_RATE * PianocorderFrame::BIT_COUNT / 4500.0;

void append(AssembledFrames &frames, size_t count, const PianocorderFrame &frame) {
    for (size_t i = 0; i < count; i++) {
        // The start is worked out from the number of frames so far, so it has to be pushed before
        // the frame itself. The three vectors must keep equal lengths.
        frames.starts.push_back(static_cast<double>(frames.frames.size()) * CUTTER_FRAME_SAMPLES);
        frames.frames.push_back(frame);
        frames.kinds.push_back(AssembledFrames::read);
    }
    frames.end = static_cast<double>(frames.frames.size()) * CUTTER_FRAME_SAMPLES;
}

TEST(SongCutter, DisplayMessagesAfterASongStayWithItAndKeysAfterAPauseStartAnother) {
    PianocorderFrame key = PianocorderFrame::blank();
    key.setBit(PianocorderFrame::keyBit(60), true);
    PianocorderFrame display = PianocorderFrame::blank();
    display.bytes[PianocorderFrame::DISPLAY_BYTE] = 0x41;
    const PianocorderFrame blank = PianocorderFrame::blank();
    const size_t twoSeconds = 70; // at 4500 bit/s a frame lasts 28 ms

    AssembledFrames oneSong;
    append(oneSong, 100, key);
    append(oneSong, twoSeconds, blank);
    // These frames carry a display byte but no key, so the two seconds of blanks before them must
    // not part the song.
    append(oneSong, 50, display);
    ASSERT_EQ(cutIntoSongs(oneSong, CUTTER_SAMPLE_RATE, 1.0).size(), 1u);

    AssembledFrames twoSongs = oneSong;
    append(twoSongs, twoSeconds, blank);
    append(twoSongs, 100, key);
    std::vector<DecodedTapeSong> songs = cutIntoSongs(twoSongs, CUTTER_SAMPLE_RATE, 1.0);
    ASSERT_EQ(songs.size(), 2u);
    // The pause is cut in the middle: the first song keeps 70 / 2 = 35 of its blank frames, 255
    // frames in all.
    EXPECT_EQ(songs[0].frames.size(), 100 + twoSeconds + 50 + twoSeconds / 2);
}

} // namespace
