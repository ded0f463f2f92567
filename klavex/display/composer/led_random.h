// The composer's random numbers: a small linear congruential generator with 15-bit results, so
// that randomInt behaves the same on every C library (whose rand() ranges differ).
#pragma once

#include <cstdint>

class LedRandom {
  public:
    static constexpr int MAX = 32767;

    explicit LedRandom(uint32_t seed) : state(seed) {}
    void seed(uint32_t value) { state = value; }

    // Next value in 0..MAX.
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }

    // lo + integer part of (r / 32767 * (hi - lo) + 0.5): every value of lo..hi can come, the two
    // end values half as often as the others. Worked out in integers as the integer part of
    // (2 r (hi - lo) + 32767) / 65534: that quotient is never a whole number (an odd numerator over
    // an even denominator), so no rounding of the floating-point form can move it across one, and
    // both give the same value for every r and range.
    int randomInt(int lo, int hi) {
        const int64_t r = next();
        const int64_t span = static_cast<int64_t>(hi) - lo;
        return lo + static_cast<int>((2 * r * span + MAX) / (2 * MAX));
    }

  private:
    uint32_t state;
};
