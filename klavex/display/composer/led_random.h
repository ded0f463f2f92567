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
    // end values half as often as the others.
    int randomInt(int lo, int hi) {
        double r = next();
        return lo + static_cast<int>(r / MAX * (hi - lo) + 0.5);
    }

  private:
    uint32_t state;
};
