#include "klavex/playback/mididevices/synth_mixer.h"

#include "platform/midi/builtin_synth.h"

#include <algorithm>
#include <cmath>

namespace {
// The limiter returns to full gain with this time constant after a peak.
constexpr float RELEASE_SECONDS = 0.2f;
constexpr float FULL_SCALE = 32768.0f;
} // namespace

void SynthMixer::setup(int gainPercent, int sampleRate) {
    gain = static_cast<float>(std::max(gainPercent, 0)) / 100.0f;
    release = 1.0f - std::exp(-1.0f / (RELEASE_SECONDS * static_cast<float>(std::max(sampleRate, 1))));
    limiterGain = 1.0f;
}

bool SynthMixer::mix(platform::SynthAudio &synth, int16_t *block, int sampleFrames, bool swapChannels) {
    if (sampleFrames <= 0)
        return false;
    auto size = static_cast<size_t>(sampleFrames);
    if (left.size() < size) {
        left.resize(size);
        right.resize(size);
    }
    if (!synth.render(left.data(), right.data(), sampleFrames)) {
        // Silence from a resting synthesizer changes nothing while the limiter is at full gain;
        // else the limiter recovers over it. A resting synthesizer writes nothing.
        if (limiterGain == 1.0f)
            return false;
        std::fill(left.begin(), left.begin() + sampleFrames, 0.0f);
        std::fill(right.begin(), right.begin() + sampleFrames, 0.0f);
    }
    mixRendered(left.data(), right.data(), block, sampleFrames, swapChannels);
    return true;
}

// The limiter's gain drops at once to what keeps the sample at the ceiling and recovers slowly, so
// no sample ever goes above it.
void SynthMixer::mixRendered(const float *left, const float *right, int16_t *block, int sampleFrames,
                             bool swapChannels) {
    int16_t *target = block + (swapChannels ? 1 : 0);
    for (int i = 0; i < sampleFrames; i++) {
        int16_t &sample = target[2 * i];
        float sum = static_cast<float>(sample) / FULL_SCALE + (left[i] + right[i]) * gain;
        float magnitude = std::fabs(sum);
        if (magnitude * limiterGain > CEILING)
            limiterGain = CEILING / magnitude;
        sample = static_cast<int16_t>(std::lrintf(sum * limiterGain * FULL_SCALE));
        limiterGain += (1.0f - limiterGain) * release;
    }
}
