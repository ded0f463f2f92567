// Preparing a recorded channel for the bit reader, sample by sample: DC removed, noise above the
// signal's band cut, the level measured, and the bit period measured at the start of a song.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Removes a channel's DC offset (and anything below a few tens of hertz); samples that are no
// number become 0. The filter starts at the mean of the opening samples it is given first, so a
// large offset does not ring through the first frames.
class DcRemover {
  public:
    explicit DcRemover(double sampleRate);
    // The samples of the opening, before the first call of filter().
    static size_t openingLength(double sampleRate);
    void start(const float *opening, size_t count);
    float filter(float sample) {
        double x = std::isfinite(sample) ? sample : 0.0;
        dc += alpha * (x - dc);
        return static_cast<float>(x - dc);
    }

  private:
    double alpha;
    double dc = 0;
};

// The level of a channel around its mean, from samples given one by one.
class LevelMeter {
  public:
    void add(double sample) {
        if (sample != sample)
            return;
        count++;
        sum += sample;
        squares += sample * sample;
    }
    double rootMeanSquare() const;

  private:
    double count = 0, sum = 0, squares = 0;
};

// Second-order Butterworth low-pass at cutoff hertz, starting from rest.
class LowPassFilter {
  public:
    LowPassFilter(double cutoff, double sampleRate);
    float filter(float sample) {
        double x = sample;
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }

  private:
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
};

// The bit period in samples, from the lengths of the half waves in the first MEASURED_SECONDS of
// the samples: those of 0 bits last a bit period, those of 1 bits half of one. 0 when they show
// no steady signal.
inline constexpr double MEASURED_SECONDS = 4;
double measureBitPeriod(const std::vector<float> &samples, double sampleRate);
