// A Pianocorder song rendered by studio to a WAV file, demodulated independently, is the song's own
// frames: blank frames while the piano's sync delay and the lead-in run, then every frame of the
// file in order, then the closing pause.
#include "tests/endtoend/studio_run.h"
#include "tests/endtoend/tape_demodulator.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tapecheck::Frame;

std::vector<Frame> songFrames(const std::string &path) {
    std::vector<uint8_t> bytes = studiorun::readBytes(path);
    std::vector<Frame> frames;
    for (size_t at = 32; at + 16 <= bytes.size(); at += 16) {
        Frame frame;
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 16), frame.begin());
        frames.push_back(frame);
    }
    return frames;
}

struct Rendering {
    tapecheck::DemodulatedSignal signal;
    tapecheck::FrameStream stream;
};

Rendering renderAndDemodulate(studiorun::StudioSession &session, const std::string &song,
                              std::vector<std::string> arguments) {
    Rendering rendering;
    std::string output = session.path("song.wav");
    arguments.insert(arguments.end(), {"-q", "-o", output, song});
    studiorun::StudioResult result = session.run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    studiorun::Audio audio;
    std::string error;
    EXPECT_TRUE(studiorun::readAudio(output, audio, error)) << error;
    rendering.signal = tapecheck::demodulate(audio.right, audio.sampleRate, 4500);
    rendering.stream = tapecheck::framesFromBits(rendering.signal.bits);
    return rendering;
}

class RenderedTapeSignal : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio")) << "studio is not built";
        song = studiorun::examplesFolder() + "/minuet.pc";
        frames = songFrames(song);
        ASSERT_GT(frames.size(), 1000u);
        blank[15] = 0xFD;
    }

    studiorun::StudioSession session;
    std::string song;
    std::vector<Frame> frames;
    Frame blank{};
};

// 128 bits at 4500 bit/s make a frame of 28.44 ms. With DisplaySyncOffset 1000 the piano starts once
// half a frame more than 1000 ms has passed, after 35 frames; five lead-in frames precede the song.
// SongDelaySeconds 1 gives a closing pause of (1 + 2) s of 35 frames, whose last 35 frames are still
// in the delay when the song ends.
constexpr size_t DELAYED = 35, LEAD_IN = 5, CLOSING = 3 * 35 - DELAYED;

TEST_F(RenderedTapeSignal, DecodesToTheSongsOwnFramesAtFullLevel) {
    Rendering rendering = renderAndDemodulate(session, song,
                                              {"--set", "SuperscanMode=0", "--set", "Volume=255", "--set",
                                               "DisplaySyncOffset=1000", "--set", "SongDelaySeconds=1"});
    const tapecheck::DemodulatedSignal &signal = rendering.signal;
    EXPECT_EQ(signal.badHalfWaves, 0);
    EXPECT_EQ(signal.silentGaps, 0);
    EXPECT_NEAR(signal.bitsPerSecond, 4500, 2);
    EXPECT_NEAR(signal.zeroBitPeak, 16384, 16384 * 0.02);
    EXPECT_NEAR(signal.oneBitPeak, 8192, 8192 * 0.05);

    const tapecheck::FrameStream &stream = rendering.stream;
    ASSERT_TRUE(stream.synchronised);
    EXPECT_EQ(stream.bitsBeforeFirstFrame, 0u);
    EXPECT_EQ(stream.bitsAfterLastFrame, 0u);
    ASSERT_EQ(stream.frames.size(), DELAYED + LEAD_IN + frames.size() + CLOSING);
    for (size_t i = 0; i < DELAYED + LEAD_IN; i++)
        ASSERT_EQ(stream.frames[i], blank) << "frame " << i;
    for (size_t i = 0; i < frames.size(); i++)
        ASSERT_EQ(stream.frames[DELAYED + LEAD_IN + i], frames[i]) << "song frame " << i;
    for (size_t i = DELAYED + LEAD_IN + frames.size(); i < stream.frames.size(); i++)
        ASSERT_EQ(stream.frames[i], blank) << "frame " << i;
}

// With the default settings the Superscan display is fed through byte 1 of every frame, and the
// output volume setting scales the signal; every other byte is still the song's.
TEST_F(RenderedTapeSignal, DefaultSettingsAddTheDisplayBytesAndScaleTheLevel) {
    Rendering rendering = renderAndDemodulate(session, song, {});
    EXPECT_EQ(rendering.signal.badHalfWaves, 0);
    const double level = 230.0 / 255.0; // the default Volume setting
    EXPECT_NEAR(rendering.signal.zeroBitPeak, 16384 * level, 16384 * 0.02);

    const std::vector<Frame> &decoded = rendering.stream.frames;
    // Default DisplaySyncOffset 1477: the piano starts after 52 frames.
    const size_t first = 52 + LEAD_IN;
    ASSERT_GE(decoded.size(), first + frames.size());
    size_t displayBytes = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        Frame heard = decoded[first + i], expected = frames[i];
        displayBytes += heard[1] != 0 ? 1 : 0;
        heard[1] = expected[1] = 0;
        ASSERT_EQ(heard, expected) << "song frame " << i;
    }
    EXPECT_GT(displayBytes, 0u) << "the display got nothing";
}

} // namespace
