// What a recording may do to a tape signal, for measuring the decoder: noise, speed changes and
// wow, resampling, a narrowed band and dropouts. Deterministic: the noise has a fixed seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace impairments {

// Windowed-sinc resampling from inRate to outRate. speed(t), when given, is the playback speed at
// output time t seconds (1 = as recorded): above 1 the deck runs fast, everything sounds sooner and
// higher.
std::vector<float> resample(const std::vector<float> &samples, double inRate, double outRate,
                            const std::function<double(double seconds)> &speed = {});

// White Gaussian noise at snrDecibels below the signal's power.
void addNoise(std::vector<float> &samples, double snrDecibels, uint32_t seed = 1);

// Linear-phase FIR low-pass at cutoff hertz.
std::vector<float> lowPass(const std::vector<float> &samples, double cutoff, double sampleRate);

// Silence over [atSeconds, atSeconds + seconds).
void dropout(std::vector<float> &samples, double sampleRate, double atSeconds, double seconds);

} // namespace impairments
