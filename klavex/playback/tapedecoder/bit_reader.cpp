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
// With the sign known, the two readings of a clean cell differ by 1.25 times a 0 bit's half sum
// squared; a cell whose readings differ by less than this share of it is no clear bit.
constexpr double COHERENT_MARGIN = 0.2;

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

struct Cell {
    double first, second; // the halves' sums
    double level;         // the usual level at the cell, 0 in a dropout
};

// The signal changes sign at every cell boundary, so the sign a cell starts with follows from the
// bits before it: a 0 bit (one half wave) turns it over, a 1 bit (a full period) keeps it. The most
// likely bits along that chain (a two-state Viterbi search over the starting sign) replace the
// cell-by-cell decisions; a bit is clear when, with the sign its path gives, one reading is clearly
// the better fit, at the usual level.
void decideAlongThePolarity(const std::vector<Cell> &cells, TapeBits &bits) {
    const size_t count = cells.size();
    if (count == 0)
        return;
    struct Step {
        uint8_t from[2]; // state before, for each state after
        uint8_t bit[2];
    };
    std::vector<Step> steps(count);
    double score[2] = {0, 0}; // state 0: the cell starts positive, 1: negative
    auto fits = [](const Cell &cell, double sign, double &zero, double &one) {
        double a0 = cell.level / 2, a1 = a0 / 2; // a half's sum for a 0 and a 1 bit
        zero = sign * a0 * (cell.first + cell.second) - a0 * a0;
        one = sign * a1 * (cell.first - cell.second) - a1 * a1;
    };
    for (size_t k = 0; k < count; k++) {
        double next[2] = {-1e300, -1e300};
        Step &step = steps[k];
        for (int state = 0; state < 2; state++) {
            double zero, one;
            fits(cells[k], state == 0 ? 1 : -1, zero, one);
            int turned = 1 - state;
            if (score[state] + zero > next[turned]) {
                next[turned] = score[state] + zero;
                step.from[turned] = static_cast<uint8_t>(state);
                step.bit[turned] = 0;
            }
            if (score[state] + one > next[state]) {
                next[state] = score[state] + one;
                step.from[state] = static_cast<uint8_t>(state);
                step.bit[state] = 1;
            }
        }
        // Kept near zero so that long recordings do not lose precision.
        double best = std::max(next[0], next[1]);
        score[0] = next[0] - best;
        score[1] = next[1] - best;
    }
    int state = score[0] >= score[1] ? 0 : 1;
    for (size_t k = count; k-- > 0;) {
        const Step &step = steps[k];
        int before = step.from[state];
        uint8_t bit = step.bit[state];
        const Cell &cell = cells[k];
        double zero, one;
        fits(cell, before == 0 ? 1 : -1, zero, one);
        double a0 = cell.level / 2;
        bits.values[k] = bit;
        bits.clear[k] = cell.level > 0 && std::abs(zero - one) >= COHERENT_MARGIN * a0 * a0 ? 1 : 0;
        state = before;
    }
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
    std::vector<Cell> cells;
    cells.reserve(expected);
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
        cells.push_back({first, second, strength >= WEAKEST_LEVEL * level ? level : 0});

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
    decideAlongThePolarity(cells, bits);
    return bits;
}
