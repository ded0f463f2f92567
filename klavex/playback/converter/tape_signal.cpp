// Tape-signal samples: one sine per sample, taken from a table while the frame length repeats.
#include "klavex/playback/converter/tape_signal.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double ONE_BIT_AMPLITUDE = 8192.0;
constexpr double ZERO_BIT_AMPLITUDE = 16384.0;
// Phase factors over the whole frame, in units of pi: 128 bits of 2 pi (a full period per bit) or
// of pi (a half period per bit).
constexpr int64_t FULL_PERIOD_FACTOR = 256;
constexpr int64_t HALF_PERIOD_FACTOR = 128;
// Sign of a 0 bit's half wave by polarity + 2 x (bit index mod 2): the phase of bit b starts near
// b x pi, so odd bits need the opposite factor for the same half wave.
constexpr int ZERO_BIT_SIGNS[4] = {1, -1, -1, 1};
} // namespace

const double *TapeSignal::sineTableFor(int64_t n) {
    for (const SineTable &table : tables)
        if (table.n == n)
            return table.values.data();
    bool repeated = n == previousLength;
    previousLength = n;
    if (!repeated)
        return nullptr;
    SineTable &table = tables[nextTable];
    nextTable ^= 1;
    const double radiansPerStep = std::numbers::pi / static_cast<double>(n);
    table.values.resize(static_cast<size_t>(2 * n));
    for (int64_t k = 0; k < 2 * n; k++)
        table.values[static_cast<size_t>(k)] = std::sin(radiansPerStep * static_cast<double>(k));
    table.n = n;
    return table.values.data();
}

void TapeSignal::write(const PianocorderFrame &frame, int16_t *block, int sampleFrames, bool swapChannels) {
    if (block == nullptr || sampleFrames <= 0)
        return;
    const int signalChannel = swapChannels ? 0 : 1;
    const int64_t n = sampleFrames;
    const int64_t period = 2 * n; // one period of the sine in steps of pi / n
    const double radiansPerStep = std::numbers::pi / static_cast<double>(n);
    const double *sines = sineTableFor(n);
    double amplitude = 0.0;
    int64_t factor = 0;
    int64_t steps = 0; // factor x u, reduced to one period
    int b = -1;
    int64_t nextBitStart = 0; // sample u starts bit b + 1 once u x 128 >= (b + 1) x n
    for (int64_t u = 0; u < n; u++) {
        if (u * PianocorderFrame::BIT_COUNT >= nextBitStart) {
            b++;
            nextBitStart += n;
            if (frame.bit(b)) {
                amplitude = ONE_BIT_AMPLITUDE;
                factor = tapePolarity == 0 ? FULL_PERIOD_FACTOR : -FULL_PERIOD_FACTOR;
            } else {
                amplitude = ZERO_BIT_AMPLITUDE;
                factor = HALF_PERIOD_FACTOR * ZERO_BIT_SIGNS[tapePolarity + 2 * (b % 2)];
                tapePolarity ^= 1;
            }
            steps = (factor * u) % period;
        } else {
            steps += factor;
            if (steps >= period || steps <= -period)
                steps %= period;
        }
        if (steps < 0)
            steps += period;
        // sin(factor x pi x u / n) with the phase reduced exactly to one period, which keeps the
        // argument small. The conversion truncates toward zero; |value| never exceeds 16384.
        double sine = sines != nullptr ? sines[steps] : std::sin(radiansPerStep * static_cast<double>(steps));
        auto value = static_cast<int16_t>(amplitude * sine);
        block[2 * u + signalChannel] = value;
        block[2 * u + (1 - signalChannel)] = 0;
    }
}
