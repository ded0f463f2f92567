// The demodulator against the player's own tape-signal writer: every frame of a real song comes
// back bit for bit at any output level, and damage to the signal is noticed.
#include "tests/endtoend/tape_demodulator.h"

#include "klavex/playback/converter/tape_signal.h"
#include "klavex/playback/readers/pianocorder_file.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using tapecheck::Frame;

constexpr int SAMPLE_RATE = 48000;
constexpr double BIT_RATE = 4500;

struct Recording {
    std::vector<int16_t> left, right;
};

// Modulates the frames as the player does: each frame gets 1365 or 1366 sample frames at 4500
// bit/s, the fraction carried on to the next frame.
Recording record(const std::vector<Frame> &frames, bool swapChannels, double level = 1.0) {
    TapeSignal signal;
    Recording recording;
    const double samplesPerFrame = SAMPLE_RATE / (BIT_RATE / 128);
    double carry = 0;
    std::vector<int16_t> block(4096 * 2);
    for (const Frame &bytes : frames) {
        PianocorderFrame frame;
        std::copy(bytes.begin(), bytes.end(), frame.bytes);
        int n = static_cast<int>(samplesPerFrame + carry + 0.5);
        carry = samplesPerFrame + carry - n;
        signal.write(frame, block.data(), n, swapChannels);
        for (int u = 0; u < n; u++) {
            recording.left.push_back(static_cast<int16_t>(block[2 * u] * level));
            recording.right.push_back(static_cast<int16_t>(block[2 * u + 1] * level));
        }
    }
    return recording;
}

std::vector<Frame> demoSongFrames() {
    PianocorderFile *file = loadPianocorderFile(DEMO_SONG_PC);
    std::vector<Frame> frames;
    if (file == nullptr)
        return frames;
    for (uint32_t i = 0; i < file->framesLoaded; i++) {
        Frame frame;
        std::copy(file->frames + 16 * i, file->frames + 16 * (i + 1), frame.begin());
        frames.push_back(frame);
    }
    releasePianocorderFile(file);
    return frames;
}

TEST(TapeDemodulator, RecoversEveryFrameOfASongAtAnyLevel) {
    std::vector<Frame> song = demoSongFrames();
    ASSERT_GT(song.size(), 1000u);
    for (double level : {1.0, 230.0 / 255.0, 0.25}) {
        SCOPED_TRACE(level);
        Recording recording = record(song, false, level);
        tapecheck::DemodulatedSignal signal = tapecheck::demodulate(recording.right, SAMPLE_RATE, BIT_RATE);
        EXPECT_EQ(signal.badHalfWaves, 0);
        EXPECT_EQ(signal.silentGaps, 0);
        EXPECT_NEAR(signal.bitsPerSecond, BIT_RATE, 2);
        EXPECT_NEAR(signal.zeroBitPeak, 16384 * level, 16384 * level * 0.02);
        EXPECT_NEAR(signal.oneBitPeak, 8192 * level, 8192 * level * 0.05);
        tapecheck::FrameStream stream = tapecheck::framesFromBits(signal.bits);
        ASSERT_TRUE(stream.synchronised);
        EXPECT_EQ(stream.bitsBeforeFirstFrame, 0u);
        EXPECT_EQ(stream.bitsAfterLastFrame, 0u);
        ASSERT_EQ(stream.frames.size(), song.size());
        for (size_t i = 0; i < song.size(); i++)
            ASSERT_EQ(stream.frames[i], song[i]) << "frame " << i;
    }
}

TEST(TapeDemodulator, SignalIsOnOneChannelOnly) {
    Frame blank{};
    blank[15] = 0xFD;
    std::vector<Frame> frames(40, blank);
    for (bool swap : {false, true}) {
        Recording recording = record(frames, swap);
        const std::vector<int16_t> &silent = swap ? recording.right : recording.left;
        const std::vector<int16_t> &carrier = swap ? recording.left : recording.right;
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t v) { return v == 0; })) << swap;
        tapecheck::FrameStream stream =
            tapecheck::framesFromBits(tapecheck::demodulate(carrier, SAMPLE_RATE, BIT_RATE).bits);
        EXPECT_EQ(stream.frames, frames) << swap;
    }
}

TEST(TapeDemodulator, NoticesDamagedSignal) {
    Frame blank{};
    blank[15] = 0xFD;
    std::vector<int16_t> clean = record(std::vector<Frame>(20, blank), false).right;

    std::vector<int16_t> dropout = clean;
    std::fill(dropout.begin() + 5000, dropout.begin() + 5040, 0);
    EXPECT_GT(tapecheck::demodulate(dropout, SAMPLE_RATE, BIT_RATE).silentGaps, 0);

    // Played back at the wrong speed every half wave is the wrong length.
    EXPECT_GT(tapecheck::demodulate(clean, SAMPLE_RATE, BIT_RATE * 1.6).badHalfWaves, 100);

    // A 1 bit cut in half leaves one quiet half wave between two loud ones.
    std::vector<int16_t> cut = clean;
    size_t oneBit = 1365 - 40; // inside the 0xFD byte of the first frame
    while (std::abs(cut[oneBit]) > 9000 || cut[oneBit] <= 0)
        oneBit++;
    while (cut[oneBit] > 0)
        cut[oneBit++] = static_cast<int16_t>(-16000);
    EXPECT_GT(tapecheck::demodulate(cut, SAMPLE_RATE, BIT_RATE).badHalfWaves, 0);

    EXPECT_FALSE(tapecheck::framesFromBits(std::vector<uint8_t>(500, 0)).synchronised);
}

} // namespace
