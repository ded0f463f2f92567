#include "klavex/playback/tapedecoder/bit_reader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Loop gains of the bit clock: the share of the timing error taken into the phase and the period.
constexpr double PHASE_GAIN = 0.12;
constexpr double PERIOD_GAIN = 0.004;
// The period may wander this far from the measured one (wow, flutter, a deck running off speed).
constexpr double PERIOD_RANGE = 0.12;
// A cell below this share of the usual level is a dropout; a decision whose two measures lie
// closer than this share is no clear bit.
constexpr double WEAKEST_LEVEL = 0.35;
constexpr double CLEAREST_MARGIN = 0.1;
constexpr double LEVEL_FOLLOW = 0.02;

// Sum of the samples over [from, to), sample i standing for [i - 0.5, i + 0.5).
double integrate(const std::vector<float> &samples, double from, double to) {
    double total = 0;
    auto first = static_cast<ptrdiff_t>(std::floor(from + 0.5));
    auto last = static_cast<ptrdiff_t>(std::floor(to + 0.5));
    const auto count = static_cast<ptrdiff_t>(samples.size());
    for (ptrdiff_t i = std::max<ptrdiff_t>(first, 0); i <= last && i < count; i++) {
        double low = std::max(from, static_cast<double>(i) - 0.5);
        double high = std::min(to, static_cast<double>(i) + 0.5);
        if (high > low)
            total += samples[static_cast<size_t>(i)] * (high - low);
    }
    return total;
}

double valueAt(const std::vector<float> &samples, double position) {
    if (position <= 0)
        return samples.empty() ? 0 : samples[0];
    auto index = static_cast<size_t>(position);
    if (index + 1 >= samples.size())
        return samples.empty() ? 0 : samples.back();
    double fraction = position - static_cast<double>(index);
    return samples[index] * (1 - fraction) + samples[index + 1] * fraction;
}

// Where the first bit starts: the first loud sample of the stretch, followed back to where the
// signal left zero; then moved to the sign change that ends its half wave less that half wave's
// length, which takes out the delay of the filters.
double firstCellStart(const std::vector<float> &samples, SignalStretch stretch, double bitPeriod) {
    float loud = 0;
    size_t look = std::min(stretch.end, stretch.begin + 4096);
    for (size_t i = stretch.begin; i < look; i++)
        loud = std::max(loud, std::abs(samples[i]));
    size_t i = stretch.begin;
    while (i + 1 < stretch.end && std::abs(samples[i]) < 0.5f * loud)
        i++;
    const bool negative = samples[i] < 0;
    size_t back = i;
    while (back > stretch.begin && (samples[back - 1] < 0) == negative &&
           std::abs(samples[back - 1]) > 0.02f * loud)
        back--;
    size_t forward = i;
    while (forward + 1 < stretch.end && (samples[forward + 1] < 0) == negative)
        forward++;
    if (forward + 1 >= stretch.end)
        return static_cast<double>(back);
    float a = samples[forward], b = samples[forward + 1];
    double crossing = static_cast<double>(forward) + a / double(a - b);
    double length = crossing - static_cast<double>(back);
    return crossing -
           (std::abs(length - bitPeriod) < std::abs(length - bitPeriod / 2) ? bitPeriod : bitPeriod / 2);
}

} // namespace

TapeBits readTapeBits(const std::vector<float> &samples, SignalStretch stretch, double bitPeriod) {
    TapeBits bits;
    if (bitPeriod < 2 || stretch.end <= stretch.begin)
        return bits;
    const double lowest = bitPeriod * (1 - PERIOD_RANGE), highest = bitPeriod * (1 + PERIOD_RANGE);
    double period = bitPeriod;
    double start = std::max(static_cast<double>(stretch.begin), firstCellStart(samples, stretch, bitPeriod));
    const auto end = static_cast<double>(stretch.end);
    const size_t expected = static_cast<size_t>((end - start) / bitPeriod) + 2;
    bits.values.reserve(expected);
    bits.clear.reserve(expected);
    bits.starts.reserve(expected + 1);
    // The usual size of a 0 bit's two halves together, and the signal's amplitude from it.
    double level = 0;
    while (start + period <= end) {
        double first = integrate(samples, start, start + period / 2);
        double second = integrate(samples, start + period / 2, start + period);
        // Halves of one sign make a 0 bit; of opposite signs a 1 bit, whose halves are half the
        // size of a 0 bit's.
        double zeroMeasure = std::abs(first + second);
        double oneMeasure = 2 * std::abs(first - second);
        bool one = oneMeasure > zeroMeasure;
        double strength = std::max(zeroMeasure, oneMeasure);
        if (level == 0)
            level = strength;
        bool clear = strength >= WEAKEST_LEVEL * level &&
                     std::abs(oneMeasure - zeroMeasure) >= CLEAREST_MARGIN * (oneMeasure + zeroMeasure);
        if (clear)
            level += LEVEL_FOLLOW * (strength - level);
        bits.values.push_back(one ? 1 : 0);
        bits.clear.push_back(clear ? 1 : 0);
        bits.starts.push_back(start);

        // The signal crosses zero at the end of every cell, leaving the sign of the cell's second
        // half: still on that side means the boundary lies later.
        double boundary = start + period;
        double nextStart = boundary;
        if (strength >= WEAKEST_LEVEL * level && level > 0) {
            double amplitude = level * std::numbers::pi / (2 * period);
            double slope = amplitude * std::numbers::pi / period;
            double error = valueAt(samples, boundary) * (second < 0 ? -1 : 1) / slope;
            error = std::clamp(error, -period / 4, period / 4);
            nextStart += PHASE_GAIN * error;
            period = std::clamp(period + PERIOD_GAIN * error, lowest, highest);
        }
        start = nextStart;
    }
    bits.starts.push_back(start);
    return bits;
}
