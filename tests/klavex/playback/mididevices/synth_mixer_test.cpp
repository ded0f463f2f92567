#include "klavex/playback/mididevices/synth_mixer.h"

#include "platform/midi/builtin_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Gives the same level on both channels for every sample.
class SteadySynth : public platform::SynthAudio {
  public:
    explicit SteadySynth(float level) : level(level) {}
    bool render(float *left, float *right, int sampleFrames) override {
        std::fill(left, left + sampleFrames, level);
        std::fill(right, right + sampleFrames, level);
        return true;
    }
    float level;
};

// A block whose tape-signal channel carries a recognisable ramp.
std::vector<int16_t> blockWithSignal(int frames, bool swapChannels) {
    std::vector<int16_t> block(static_cast<size_t>(frames) * 2, 0);
    for (int i = 0; i < frames; i++)
        block[2 * static_cast<size_t>(i) + (swapChannels ? 0 : 1)] = static_cast<int16_t>(i * 7 - 8000);
    return block;
}

TEST(SynthMixerTest, AddsToTheChannelWithoutTheSignalOnly) {
    for (bool swapChannels : {false, true}) {
        SCOPED_TRACE(swapChannels);
        SynthMixer mixer;
        mixer.setup(100, 48000);
        SteadySynth synth(0.125f);
        std::vector<int16_t> block = blockWithSignal(500, swapChannels);
        const std::vector<int16_t> before = block;
        mixer.mix(synth, block.data(), 500, swapChannels);
        size_t synthChannel = swapChannels ? 1 : 0;
        for (size_t i = 0; i < 500; i++) {
            EXPECT_EQ(block[2 * i + 1 - synthChannel], before[2 * i + 1 - synthChannel]) << i;
            EXPECT_EQ(block[2 * i + synthChannel], 8192) << i; // both synth channels: 0.25 of full scale
        }
    }
}

TEST(SynthMixerTest, GainScalesTheSound) {
    const struct {
        int percent;
        int16_t expected;
    } cases[] = {{0, 0}, {-20, 0}, {50, 2048}, {200, 8192}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        SynthMixer mixer;
        mixer.setup(c.percent, 48000);
        SteadySynth synth(0.0625f);
        std::vector<int16_t> block(20, 0);
        mixer.mix(synth, block.data(), 10, false);
        EXPECT_EQ(block[0], c.expected);
        EXPECT_EQ(block[18], c.expected);
    }
}

// However loud the synthesizer, no sample passes the ceiling; once the sound is quiet again the
// limiter lets it through unchanged.
TEST(SynthMixerTest, LimiterKeepsEverySampleBelowFullScaleAndRecovers) {
    SynthMixer mixer;
    mixer.setup(400, 48000);
    SteadySynth synth(0.9f);
    std::vector<int16_t> loud(2 * 48000, 0);
    mixer.mix(synth, loud.data(), 48000, false);
    int16_t ceiling = static_cast<int16_t>(SynthMixer::CEILING * 32768.0f + 0.5f);
    for (size_t i = 0; i < loud.size(); i += 2)
        ASSERT_LE(std::abs(loud[i]), ceiling) << i / 2;
    EXPECT_GE(loud[2 * 47999], ceiling - 1);

    synth.level = 0.01f;
    std::vector<int16_t> quiet(2 * 96000, 0);
    mixer.mix(synth, quiet.data(), 96000, false);
    EXPECT_LT(quiet[0], 2621);             // right after the peak the gain is still low
    EXPECT_NEAR(quiet.end()[-2], 2621, 2); // 0.08 of full scale two seconds later
}

// A resting synthesizer writes nothing into the mixer's buffers: what is left there from the last
// loud block must not reach the band channel while the limiter recovers.
TEST(SynthMixerTest, ARestingSynthesizerIsSilenceWhileTheLimiterRecovers) {
    class RestingSynth : public platform::SynthAudio {
      public:
        bool render(float *, float *, int) override { return false; }
    };
    SynthMixer mixer;
    mixer.setup(400, 48000);
    SteadySynth loud(0.9f);
    std::vector<int16_t> block = blockWithSignal(4800, false);
    mixer.mix(loud, block.data(), 4800, false);
    RestingSynth resting;
    std::vector<int16_t> after = blockWithSignal(4800, false);
    EXPECT_TRUE(mixer.mix(resting, after.data(), 4800, false)) << "the limiter was still recovering";
    for (size_t i = 0; i < 4800; i++)
        ASSERT_EQ(after[2 * i], 0) << i;
}

} // namespace
