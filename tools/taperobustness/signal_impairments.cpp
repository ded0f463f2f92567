/*
 * Damages a sampled signal in controlled ways. Resampling and the low-pass return a new signal,
 * while noise and dropouts change the given one in place, so the effects can be chained in any
 * order. Both filters use a sinc kernel shaped by a Blackman window and treat samples beyond
 * either end as silence.
 */
#include "tools/taperobustness/signal_impairments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace impairments {

namespace {

constexpr int SINC_HALF_WIDTH = 24; // zero crossings of the kernel on each side

// Falls from 1 at the centre to 0 at both ends, so the cut-off kernel has no step at its edges.
double blackman(double x) { // x in -1..1
    return 0.42 + 0.5 * std::cos(std::numbers::pi * x) + 0.08 * std::cos(2 * std::numbers::pi * x);
}

double sinc(double x) {
    return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

} // namespace

std::vector<float> resample(const std::vector<float> &samples, double inRate, double outRate,
                            const std::function<double(double seconds)> &speed) {
    std::vector<float> out;
    if (samples.empty())
        return out;
    out.reserve(static_cast<size_t>(static_cast<double>(samples.size()) * outRate / inRate * 1.1) + 1);
    double position = 0; // in input samples
    const auto count = static_cast<double>(samples.size());
    // position moves through the input by a step that may change with each output sample, so the
    // output length is not known beforehand. speed must return values above 0, or the end is never
    // reached.
    for (size_t j = 0; position < count; j++) {
        double rate = speed ? speed(static_cast<double>(j) / outRate) : 1.0;
        double step = rate * inRate / outRate;
        // Below the lower of the two Nyquist frequencies.
        double cutoff = std::min(1.0, 1.0 / step) * 0.97;
        double width = SINC_HALF_WIDTH / cutoff;
        auto first = static_cast<std::ptrdiff_t>(std::ceil(position - width));
        auto last = static_cast<std::ptrdiff_t>(std::floor(position + width));
        double sum = 0;
        for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(first, 0);
             i <= last && i < static_cast<std::ptrdiff_t>(samples.size()); i++) {
            double distance = static_cast<double>(i) - position;
            // The factor cutoff makes up for the wider kernel and keeps the level about the same.
            sum += samples[static_cast<size_t>(i)] * cutoff * sinc(cutoff * distance) *
                   blackman(distance / width);
        }
        out.push_back(static_cast<float>(sum));
        position += step;
    }
    return out;
}

void addNoise(std::vector<float> &samples, double snrDecibels, uint32_t seed) {
    double power = 0;
    for (float sample : samples)
        power += double(sample) * sample;
    // Silence has no power to measure the noise against, so it is left unchanged.
    if (samples.empty() || power == 0)
        return;
    power /= static_cast<double>(samples.size());
    std::mt19937 generator(seed);
    // The distribution wants a standard deviation, hence the root: 20 dB means a hundredth of the
    // power and a tenth of the amplitude.
    std::normal_distribution<double> noise(0.0, std::sqrt(power / std::pow(10.0, snrDecibels / 10)));
    for (float &sample : samples)
        sample = static_cast<float>(sample + noise(generator));
}

std::vector<float> lowPass(const std::vector<float> &samples, double cutoff, double sampleRate) {
    const int half = 48;
    const double fraction = 2 * cutoff / sampleRate;
    std::vector<double> taps(2 * half + 1);
    for (int k = -half; k <= half; k++)
        taps[static_cast<size_t>(k + half)] =
            fraction * sinc(fraction * k) * blackman(static_cast<double>(k) / (half + 1));
    std::vector<float> out(samples.size());
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    // The taps are centred on sample i, so the output is not delayed and keeps its length. It
    // needs its own buffer, because later sums still read the earlier input samples.
    for (std::ptrdiff_t i = 0; i < count; i++) {
        double sum = 0;
        for (int k = -half; k <= half; k++) {
            std::ptrdiff_t at = i + k;
            if (at >= 0 && at < count)
                sum += samples[static_cast<size_t>(at)] * taps[static_cast<size_t>(k + half)];
        }
        out[static_cast<size_t>(i)] = static_cast<float>(sum);
    }
    return out;
}

void dropout(std::vector<float> &samples, double sampleRate, double atSeconds, double seconds) {
    // Both ends are clamped to the signal, so a dropout past the end is shortened or does nothing.
    // Times must not be negative, as they are converted to an unsigned index.
    auto from = std::min(samples.size(), static_cast<size_t>(atSeconds * sampleRate));
    auto to = std::min(samples.size(), static_cast<size_t>((atSeconds + seconds) * sampleRate));
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(from),
              samples.begin() + static_cast<std::ptrdiff_t>(to), 0.0f);
}

} // namespace impairments
