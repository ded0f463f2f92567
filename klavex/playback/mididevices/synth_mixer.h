// Mixes the sound of a synthesizing MIDI output into the channel of a stereo block that does not
// carry the tape signal, with a gain and a peak limiter so the sum never reaches full scale.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
class SynthAudio;
}

class SynthMixer {
  public:
    // The highest sample the mix gives, as a fraction of full scale.
    static constexpr float CEILING = 0.95f;

    // gainPercent scales the sum of the synthesizer's two channels (100 = as rendered); negative
    // values count as 0. sampleRate sets the limiter's release time. Resets the limiter.
    void setup(int gainPercent, int sampleRate);

    // Renders sampleFrames frames from synth and adds them to the left channel of block (left
    // sample first), or to the right one with swapChannels; the other channel is left as it is.
    // False when the block stayed as it was (a resting synthesizer's silence).
    bool mix(platform::SynthAudio &synth, int16_t *block, int sampleFrames, bool swapChannels);

    // The same step for samples already rendered (left and right, sampleFrames each).
    void mixRendered(const float *left, const float *right, int16_t *block, int sampleFrames,
                     bool swapChannels);

  private:
    float gain = 1.0f;
    float release = 0.0f;
    float limiterGain = 1.0f;
    std::vector<float> left;
    std::vector<float> right;
};
