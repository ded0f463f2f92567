#include "klavex/playback/tapedecoder/bit_reader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
// Samples looked at for the first bit, and held before it is looked for.
constexpr size_t OPENING_LOOK = 4096;
constexpr size_t OPENING_HELD = 4 * OPENING_LOOK;
// Cells whose bits the chain keeps open: the two paths of the chain have long joined this far back.
constexpr size_t DECISION_DEPTH = 2048;
// Samples behind the clock are dropped once this many have gathered.
constexpr size_t DROPPED_AT_ONCE = 1 << 16;

void fits(double first, double second, double level, double sign, double &zero, double &one) {
    double a0 = level / 2, a1 = a0 / 2; // a half's sum for a 0 and a 1 bit
    zero = sign * a0 * (first + second) - a0 * a0;
    one = sign * a1 * (first - second) - a1 * a1;
}

} // namespace

BitReader::BitReader(double bitPeriod, BitSink sink)
    : bitPeriod(bitPeriod), period(bitPeriod), lowest(bitPeriod * (1 - PERIOD_RANGE)),
      highest(bitPeriod * (1 + PERIOD_RANGE)), sink(std::move(sink)) {}

void BitReader::add(const float *more, size_t count) {
    samples.insert(samples.end(), more, more + count);
    readCells(false);
}

double BitReader::finish() {
    readCells(true);
    decide(open.size(), score[0] >= score[1] ? 0 : 1);
    return start;
}

// Sum of the samples over [from, to), sample i standing for [i - 0.5, i + 0.5).
double BitReader::integrate(double from, double to) const {
    double total = 0;
    const auto origin = static_cast<std::ptrdiff_t>(base);
    auto first = static_cast<std::ptrdiff_t>(std::floor(from + 0.5)) - origin;
    auto last = static_cast<std::ptrdiff_t>(std::floor(to + 0.5)) - origin;
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    from -= static_cast<double>(base);
    to -= static_cast<double>(base);
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(first, 0); i <= last && i < count; i++) {
        double low = std::max(from, static_cast<double>(i) - 0.5);
        double high = std::min(to, static_cast<double>(i) + 0.5);
        if (high > low)
            total += samples[static_cast<size_t>(i)] * (high - low);
    }
    return total;
}

double BitReader::valueAt(double position) const {
    position -= static_cast<double>(base);
    if (position <= 0)
        return samples.empty() ? 0 : samples[0];
    auto index = static_cast<size_t>(position);
    if (index + 1 >= samples.size())
        return samples.empty() ? 0 : samples.back();
    double fraction = position - static_cast<double>(index);
    return samples[index] * (1 - fraction) + samples[index + 1] * fraction;
}

// Where the first bit starts: the first loud sample, followed back to where the signal left zero;
// then moved to the sign change that ends its half wave less that half wave's length, which takes
// out the delay of the filters.
double BitReader::firstCellStart() const {
    const size_t end = samples.size();
    float loud = 0;
    size_t look = std::min(end, OPENING_LOOK);
    for (size_t i = 0; i < look; i++)
        loud = std::max(loud, std::abs(samples[i]));
    size_t i = 0;
    while (i + 1 < end && std::abs(samples[i]) < 0.5f * loud)
        i++;
    const bool negative = samples[i] < 0;
    size_t back = i;
    while (back > 0 && (samples[back - 1] < 0) == negative && std::abs(samples[back - 1]) > 0.02f * loud)
        back--;
    size_t forward = i;
    while (forward + 1 < end && (samples[forward + 1] < 0) == negative)
        forward++;
    if (forward + 1 >= end)
        return static_cast<double>(back);
    float a = samples[forward], b = samples[forward + 1];
    double crossing = static_cast<double>(forward) + a / double(a - b);
    double length = crossing - static_cast<double>(back);
    return crossing -
           (std::abs(length - bitPeriod) < std::abs(length - bitPeriod / 2) ? bitPeriod : bitPeriod / 2);
}

void BitReader::readCells(bool last) {
    if (bitPeriod < 2)
        return;
    if (!started) {
        if (samples.empty() || (!last && samples.size() < OPENING_HELD))
            return;
        started = true;
        start = std::max(0.0, firstCellStart());
    }
    const double end = static_cast<double>(base + samples.size());
    // A cell is read once the samples past its end are there (the phase is measured just after it).
    while (last ? start + period <= end : start + period + 3 < end) {
        double first = integrate(start, start + period / 2);
        double second = integrate(start + period / 2, start + period);
        // Halves of one sign make a 0 bit; of opposite signs a 1 bit, whose halves are half the
        // size of a 0 bit's.
        double zeroMeasure = std::abs(first + second);
        double oneMeasure = 2 * std::abs(first - second);
        double strength = std::max(zeroMeasure, oneMeasure);
        if (level == 0)
            level = strength;
        bool clear = strength >= WEAKEST_LEVEL * level &&
                     std::abs(oneMeasure - zeroMeasure) >= CLEAREST_MARGIN * (oneMeasure + zeroMeasure);
        if (clear)
            level += LEVEL_FOLLOW * (strength - level);
        chain({first, second, strength >= WEAKEST_LEVEL * level ? level : 0, start});

        // The signal crosses zero at the end of every cell, leaving the sign of the cell's second
        // half: still on that side means the boundary lies later.
        double boundary = start + period;
        double nextStart = boundary;
        if (strength >= WEAKEST_LEVEL * level && level > 0) {
            double amplitude = level * std::numbers::pi / (2 * period);
            double slope = amplitude * std::numbers::pi / period;
            double error = valueAt(boundary) * (second < 0 ? -1 : 1) / slope;
            error = std::clamp(error, -period / 4, period / 4);
            nextStart += PHASE_GAIN * error;
            period = std::clamp(period + PERIOD_GAIN * error, lowest, highest);
        }
        start = nextStart;
    }
    // Samples well behind the clock are no longer needed.
    const auto behind = static_cast<size_t>(std::max(0.0, std::floor(start) - 2 - static_cast<double>(base)));
    if (behind >= DROPPED_AT_ONCE) {
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(behind));
        base += behind;
    }
}

// The signal changes sign at every cell boundary, so the sign a cell starts with follows from the
// bits before it: a 0 bit (one half wave) turns it over, a 1 bit (a full period) keeps it. The most
// likely bits along that chain (a two-state Viterbi search over the starting sign) replace the
// cell-by-cell decisions; a bit is clear when, with the sign its path gives, one reading is clearly
// the better fit, at the usual level. The bits of the oldest cells are decided once the chain has
// run DECISION_DEPTH cells past them.
void BitReader::chain(const Cell &cell) {
    double next[2] = {-1e300, -1e300};
    Step step{};
    for (int state = 0; state < 2; state++) {
        double zero, one;
        fits(cell.first, cell.second, cell.level, state == 0 ? 1 : -1, zero, one);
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
    open.push_back(cell);
    steps.push_back(step);
    if (open.size() >= 2 * DECISION_DEPTH)
        decide(open.size() - DECISION_DEPTH, score[0] >= score[1] ? 0 : 1);
}

// Traces the chain back from state at its newest cell and hands on the bits of the oldest count
// cells.
void BitReader::decide(size_t count, int state) {
    std::vector<TapeBit> decided(count);
    for (size_t k = open.size(); k-- > 0;) {
        const Step &step = steps[k];
        int before = step.from[state];
        if (k < count) {
            const Cell &cell = open[k];
            double zero, one;
            fits(cell.first, cell.second, cell.level, before == 0 ? 1 : -1, zero, one);
            double a0 = cell.level / 2;
            decided[k] = {
                step.bit[state],
                static_cast<uint8_t>(cell.level > 0 && std::abs(zero - one) >= COHERENT_MARGIN * a0 * a0),
                cell.start};
        }
        state = before;
    }
    open.erase(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(count));
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(count));
    for (const TapeBit &bit : decided)
        sink(bit);
}
