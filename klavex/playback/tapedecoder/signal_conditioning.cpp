/*
 * Prepares channel samples for timing their sign changes, and estimates the bit period from those
 * timings. DcRemover and LowPassFilter carry state from one sample to the next, so samples must go
 * in once and in order, with start() before the first DcRemover::filter(). measureBitPeriod
 * instead takes a whole buffer: it times the sign changes, finds the commonest spacing in a
 * histogram, decides whether that is a whole or half period, then averages the spacings that fit.
 */
#include "klavex/playback/tapedecoder/signal_conditioning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DC_CUTOFF_HERTZ = 30;
constexpr double DC_OPENING_SECONDS = 0.1;
constexpr double HISTOGRAM_STEP = 0.25; // samples
constexpr double LONGEST_BIT_SECONDS = 1.0 / 200;

} // namespace

DcRemover::DcRemover(double sampleRate)
    : alpha(1 - std::exp(-2 * std::numbers::pi * DC_CUTOFF_HERTZ / sampleRate)) {}

size_t DcRemover::openingLength(double sampleRate) {
    return static_cast<size_t>(sampleRate * DC_OPENING_SECONDS) + 1;
}

void DcRemover::start(const float *opening, size_t count) {
    double mean = 0;
    for (size_t i = 0; i < count; i++)
        mean += std::isfinite(opening[i]) ? opening[i] : 0.0f;
    dc = count > 0 ? mean / static_cast<double>(count) : 0;
}

double LevelMeter::rootMeanSquare() const {
    if (count == 0)
        return 0;
    double mean = sum / count;
    double variance = squares / count - mean * mean;
    // Rounding can leave the variance of a constant level slightly below zero, and an infinite
    // sample makes it NaN; both answer 0 instead of reaching the square root.
    return std::isfinite(variance) && variance > 0 ? std::sqrt(variance) : 0;
}

LowPassFilter::LowPassFilter(double cutoff, double sampleRate) {
    // The tangent below runs away as the cutoff nears half the sample rate, so at 8000 Hz a cutoff
    // of 7000 becomes 3600.
    cutoff = std::min(cutoff, sampleRate * 0.45);
    const double k = std::tan(std::numbers::pi * cutoff / sampleRate);
    const double q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    b0 = k * k * norm;
    b1 = 2 * b0;
    b2 = b0;
    a1 = 2 * (k * k - 1) * norm;
    a2 = (1 - k / q + k * k) * norm;
}

double measureBitPeriod(const std::vector<float> &samples, double sampleRate) {
    const size_t end = std::min(samples.size(), static_cast<size_t>(sampleRate * MEASURED_SECONDS));
    const double longest = sampleRate * LONGEST_BIT_SECONDS;
    std::vector<double> counts(static_cast<size_t>(longest / HISTOGRAM_STEP) + 2, 0.0);
    std::vector<double> lengths;
    double previousCrossing = -1;
    for (size_t i = 1; i < end; i++) {
        float a = samples[i - 1], b = samples[i];
        if ((a < 0) == (b < 0))
            continue;
        // The crossing is placed on the straight line between both samples: a = 0.3 and b = -0.1
        // put it 0.75 past sample i - 1. Their signs differ, so a - b is not zero.
        double crossing = static_cast<double>(i - 1) + a / double(a - b);
        if (previousCrossing >= 0) {
            double length = crossing - previousCrossing;
            if (length < longest) {
                counts[static_cast<size_t>(length / HISTOGRAM_STEP)] += 1;
                lengths.push_back(length);
            }
        }
        // Moves on even when the length was too long to count, so a pause costs one interval and
        // the next is measured afresh.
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
    // The middle of the bin: bin 40 covers 10 to 10.25 samples and gives 10.125.
    double peakLength = (static_cast<double>(peak) + 0.5) * HISTOGRAM_STEP;
    if (peakLength < 1.5)
        return 0;
    // When the most common half wave is a 1 bit's, a 0 bit's half wave twice as long is common too.
    double period = near(2 * peakLength, 0.1) >= 0.1 * near(peakLength, 0.1) ? 2 * peakLength : peakLength;
    // Refined: the mean of the half waves within a tenth of the period or of half of it.
    double sum = 0, weight = 0;
    for (double length : lengths) {
        // Half periods vote with twice their length: around a period of 10, lengths 9.8 and 4.9
        // both count as 9.8.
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
