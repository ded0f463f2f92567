// Tape-signal samples, computed with one sine per sample.
#include "klavex/playback/converter/tape_signal.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double ONE_BIT_AMPLITUDE = 8192.0;
constexpr double ZERO_BIT_AMPLITUDE = 16384.0;
// Phase factors over the whole frame: 128 bits of 2 pi (full period) or pi (half period) each.
constexpr double FULL_PERIOD_FACTOR = 256.0 * std::numbers::pi;
constexpr double HALF_PERIOD_FACTOR = 128.0 * std::numbers::pi;
// Sign of a 0 bit's half wave by polarity + 2 x (bit index mod 2): the phase of bit b starts near
// b x pi, so odd bits need the opposite factor for the same half wave.
constexpr double ZERO_BIT_SIGNS[4] = {1.0, -1.0, -1.0, 1.0};
} // namespace

void TapeSignal::write(const PianocorderFrame &frame, int16_t *block, int sampleFrames, bool swapChannels) {
    if (block == nullptr || sampleFrames <= 0)
        return;
    const int signalChannel = swapChannels ? 0 : 1;
    const double n = static_cast<double>(sampleFrames);
    int currentBit = -1;
    double amplitude = 0.0;
    double factor = 0.0;
    for (int u = 0; u < sampleFrames; u++) {
        int b = static_cast<int>(static_cast<int64_t>(u) * PianocorderFrame::BIT_COUNT / sampleFrames);
        if (b != currentBit) {
            currentBit = b;
            if (frame.bit(b)) {
                amplitude = ONE_BIT_AMPLITUDE;
                factor = tapePolarity == 0 ? FULL_PERIOD_FACTOR : -FULL_PERIOD_FACTOR;
            } else {
                amplitude = ZERO_BIT_AMPLITUDE;
                factor = HALF_PERIOD_FACTOR * ZERO_BIT_SIGNS[tapePolarity + 2 * (b % 2)];
                tapePolarity ^= 1;
            }
        }
        // The conversion truncates toward zero; |value| never exceeds 16384.
        auto value = static_cast<int16_t>(amplitude * std::sin(factor * u / n));
        block[2 * u + signalChannel] = value;
        block[2 * u + (1 - signalChannel)] = 0;
    }
}
