// Tape-signal samples: sine by sine, or copied from tables of the bit waves while the frame length
// repeats.
#include "klavex/playback/converter/tape_signal.h"

#include <cmath>
#include <cstring>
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

// The four waves of the tables, in their order: the factor and the amplitude of each.
struct Wave {
    int64_t factor;
    double amplitude;
};
constexpr Wave WAVES[4] = {{FULL_PERIOD_FACTOR, ONE_BIT_AMPLITUDE},
                           {-FULL_PERIOD_FACTOR, ONE_BIT_AMPLITUDE},
                           {HALF_PERIOD_FACTOR, ZERO_BIT_AMPLITUDE},
                           {-HALF_PERIOD_FACTOR, ZERO_BIT_AMPLITUDE}};

int waveIndex(int64_t factor) {
    switch (factor) {
    case FULL_PERIOD_FACTOR:
        return 0;
    case -FULL_PERIOD_FACTOR:
        return 1;
    case HALF_PERIOD_FACTOR:
        return 2;
    default:
        return 3;
    }
}

} // namespace

const int16_t *TapeSignal::waveTableFor(int64_t n) {
    for (const WaveTable &table : tables)
        if (table.n == n)
            return table.samples.data();
    bool repeated = n == previousLength;
    previousLength = n;
    // Each sample frame must start at most one bit, as it does from 128 samples a frame up.
    if (!repeated || n < PianocorderFrame::BIT_COUNT)
        return nullptr;
    const int64_t period = 2 * n;
    const double radiansPerStep = std::numbers::pi / static_cast<double>(n);
    sines.resize(static_cast<size_t>(period));
    for (int64_t k = 0; k < period; k++)
        sines[static_cast<size_t>(k)] = std::sin(radiansPerStep * static_cast<double>(k));
    WaveTable &table = tables[nextTable];
    nextTable ^= 1;
    table.samples.assign(static_cast<size_t>(16 * n), 0);
    for (int wave = 0; wave < 4; wave++)
        for (int64_t u = 0; u < n; u++) {
            int64_t steps = (WAVES[wave].factor * u) % period;
            if (steps < 0)
                steps += period;
            auto value = static_cast<int16_t>(WAVES[wave].amplitude * sines[static_cast<size_t>(steps)]);
            for (int signalChannel = 0; signalChannel < 2; signalChannel++)
                table.samples[static_cast<size_t>((2 * wave + signalChannel) * 2 * n + 2 * u +
                                                  signalChannel)] = value;
        }
    table.n = n;
    return table.samples.data();
}

void TapeSignal::write(const PianocorderFrame &frame, int16_t *block, int sampleFrames, bool swapChannels) {
    if (block == nullptr || sampleFrames <= 0)
        return;
    const int signalChannel = swapChannels ? 0 : 1;
    const int64_t n = sampleFrames;
    const int64_t period = 2 * n; // one period of the sine in steps of pi / n
    const double radiansPerStep = std::numbers::pi / static_cast<double>(n);
    if (const int16_t *waves = waveTableFor(n)) {
        writeFromTable(frame, waves, block, n, signalChannel);
        return;
    }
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
        // argument small; the tables hold the same values. The conversion truncates toward zero;
        // |value| never exceeds 16384.
        double sine = std::sin(radiansPerStep * static_cast<double>(steps));
        auto value = static_cast<int16_t>(amplitude * sine);
        block[2 * u + signalChannel] = value;
        block[2 * u + (1 - signalChannel)] = 0;
    }
}

// Bit b covers the samples u with b x n <= u x 128 < (b + 1) x n.
void TapeSignal::writeFromTable(const PianocorderFrame &frame, const int16_t *waves, int16_t *block,
                                int64_t n, int signalChannel) {
    int64_t start = 0;
    for (int b = 0; b < PianocorderFrame::BIT_COUNT; b++) {
        int64_t end = ((b + 1) * n + PianocorderFrame::BIT_COUNT - 1) / PianocorderFrame::BIT_COUNT;
        int64_t factor = 0;
        if (frame.bit(b)) {
            factor = tapePolarity == 0 ? FULL_PERIOD_FACTOR : -FULL_PERIOD_FACTOR;
        } else {
            factor = HALF_PERIOD_FACTOR * ZERO_BIT_SIGNS[tapePolarity + 2 * (b % 2)];
            tapePolarity ^= 1;
        }
        const int16_t *wave = waves + (2 * waveIndex(factor) + signalChannel) * 2 * n;
        std::memcpy(block + 2 * start, wave + 2 * start,
                    static_cast<size_t>(end - start) * 2 * sizeof(int16_t));
        start = end;
    }
}
