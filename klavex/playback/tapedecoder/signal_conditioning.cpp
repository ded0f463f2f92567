#include "klavex/playback/tapedecoder/signal_conditioning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DC_CUTOFF_HERTZ = 30;
constexpr double LEVEL_BLOCK_SECONDS = 0.01;
constexpr double SILENCE_FRACTION = 0.2;
constexpr double SHORTEST_STRETCH_SECONDS = 0.25;
// Half waves measured for the bit period: the first seconds of a stretch are enough.
constexpr double MEASURED_SECONDS = 4;
constexpr double HISTOGRAM_STEP = 0.25; // samples
constexpr double LONGEST_BIT_SECONDS = 1.0 / 200;

} // namespace

void removeDc(std::vector<float> &samples, double sampleRate) {
    const size_t length = samples.size();
    if (length == 0)
        return;
    // The low-pass that follows the DC starts at the mean of the opening samples, so that a large
    // offset does not ring through the first frames.
    size_t opening = std::min<size_t>(length, static_cast<size_t>(sampleRate * 0.1) + 1);
    double mean = 0;
    for (size_t i = 0; i < opening; i++)
        mean += std::isfinite(samples[i]) ? samples[i] : 0.0f;
    double dc = mean / static_cast<double>(opening);
    const double alpha = 1 - std::exp(-2 * std::numbers::pi * DC_CUTOFF_HERTZ / sampleRate);
    for (float &sample : samples) {
        double x = std::isfinite(sample) ? sample : 0.0;
        dc += alpha * (x - dc);
        sample = static_cast<float>(x - dc);
    }
}

double LevelMeter::rootMeanSquare() const {
    if (count == 0)
        return 0;
    double mean = sum / count;
    double variance = squares / count - mean * mean;
    return std::isfinite(variance) && variance > 0 ? std::sqrt(variance) : 0;
}

void lowPass(std::vector<float> &samples, double cutoff, double sampleRate) {
    cutoff = std::min(cutoff, sampleRate * 0.45);
    const double k = std::tan(std::numbers::pi * cutoff / sampleRate);
    const double q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    const double b0 = k * k * norm, b1 = 2 * b0, b2 = b0;
    const double a1 = 2 * (k * k - 1) * norm, a2 = (1 - k / q + k * k) * norm;
    double z1 = 0, z2 = 0;
    for (float &sample : samples) {
        double x = sample;
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        sample = static_cast<float>(y);
    }
}

std::vector<SignalStretch> findSignalStretches(const std::vector<float> &samples, double sampleRate,
                                               double gapSeconds) {
    std::vector<SignalStretch> stretches;
    const size_t block = std::max<size_t>(1, static_cast<size_t>(sampleRate * LEVEL_BLOCK_SECONDS));
    const size_t blocks = samples.size() / block + (samples.size() % block != 0);
    std::vector<float> level(blocks);
    for (size_t b = 0; b < blocks; b++) {
        double sum = 0;
        size_t end = std::min(samples.size(), (b + 1) * block);
        for (size_t i = b * block; i < end; i++)
            sum += double(samples[i]) * samples[i];
        level[b] = static_cast<float>(std::sqrt(sum / static_cast<double>(end - b * block)));
    }
    if (blocks == 0)
        return stretches;
    std::vector<float> sorted = level;
    size_t loudIndex = std::min(blocks - 1, blocks * 95 / 100);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(loudIndex), sorted.end());
    const float loud = sorted[loudIndex];
    if (!(loud > 0))
        return stretches;
    const float threshold = static_cast<float>(loud * SILENCE_FRACTION);
    const size_t gapBlocks = std::max<size_t>(1, static_cast<size_t>(gapSeconds / LEVEL_BLOCK_SECONDS));
    const size_t shortest = static_cast<size_t>(sampleRate * SHORTEST_STRETCH_SECONDS);

    size_t b = 0;
    while (b < blocks) {
        while (b < blocks && level[b] < threshold)
            b++;
        if (b == blocks)
            break;
        size_t first = b, last = b, quiet = 0;
        for (; b < blocks && quiet < gapBlocks; b++) {
            if (level[b] < threshold) {
                quiet++;
            } else {
                quiet = 0;
                last = b;
            }
        }
        SignalStretch stretch{first * block, std::min(samples.size(), (last + 1) * block)};
        if (stretch.end - stretch.begin >= shortest)
            stretches.push_back(stretch);
    }
    return stretches;
}

double measureBitPeriod(const std::vector<float> &samples, SignalStretch stretch, double sampleRate) {
    const size_t end =
        std::min(stretch.end, stretch.begin + static_cast<size_t>(sampleRate * MEASURED_SECONDS));
    const double longest = sampleRate * LONGEST_BIT_SECONDS;
    std::vector<double> counts(static_cast<size_t>(longest / HISTOGRAM_STEP) + 2, 0.0);
    std::vector<double> lengths;
    double previousCrossing = -1;
    for (size_t i = stretch.begin + 1; i < end; i++) {
        float a = samples[i - 1], b = samples[i];
        if ((a < 0) == (b < 0))
            continue;
        double crossing = static_cast<double>(i - 1) + a / double(a - b);
        if (previousCrossing >= 0) {
            double length = crossing - previousCrossing;
            if (length < longest) {
                counts[static_cast<size_t>(length / HISTOGRAM_STEP)] += 1;
                lengths.push_back(length);
            }
        }
        previousCrossing = crossing;
    }
    if (lengths.size() < 64)
        return 0;
    // The most common length, smoothed over neighbouring bins.
    auto near = [&](double length, double tolerance) {
        double total = 0;
        for (size_t bin = static_cast<size_t>(std::max(0.0, length * (1 - tolerance)) / HISTOGRAM_STEP);
             bin < counts.size() && bin * HISTOGRAM_STEP <= length * (1 + tolerance); bin++)
            total += counts[bin];
        return total;
    };
    size_t peak = 1;
    double best = 0;
    for (size_t bin = 1; bin + 1 < counts.size(); bin++) {
        double smoothed = counts[bin - 1] + counts[bin] + counts[bin + 1];
        if (smoothed > best) {
            best = smoothed;
            peak = bin;
        }
    }
    double peakLength = (static_cast<double>(peak) + 0.5) * HISTOGRAM_STEP;
    if (peakLength < 1.5)
        return 0;
    // When the most common half wave is a 1 bit's, a 0 bit's half wave twice as long is common too.
    double period = near(2 * peakLength, 0.1) >= 0.1 * near(peakLength, 0.1) ? 2 * peakLength : peakLength;
    // Refined: the mean of the half waves within a tenth of the period or of half of it.
    double sum = 0, weight = 0;
    for (double length : lengths) {
        if (std::abs(length - period) < 0.1 * period) {
            sum += length;
            weight += 1;
        } else if (std::abs(2 * length - period) < 0.1 * period) {
            sum += 2 * length;
            weight += 1;
        }
    }
    return weight > 0 ? sum / weight : period;
}
