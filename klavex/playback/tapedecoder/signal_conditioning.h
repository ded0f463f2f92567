// Preparing a recorded tape signal for the bit reader: DC removed, noise above the signal's band
// cut, the songs found between stretches of silence, and the bit period measured.
#pragma once

#include <cstddef>
#include <vector>

// Removes the samples' DC offset (and anything below a few tens of hertz), in place; samples that
// are no number become 0.
void removeDc(std::vector<float> &samples, double sampleRate);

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

// Second-order Butterworth low-pass at cutoff hertz, in place.
void lowPass(std::vector<float> &samples, double cutoff, double sampleRate);

struct SignalStretch {
    size_t begin = 0;
    size_t end = 0;
};

// Stretches that hold signal, split wherever the level stays below a fifth of the loud level for
// gapSeconds or longer; stretches shorter than a quarter of a second are left out.
std::vector<SignalStretch> findSignalStretches(const std::vector<float> &samples, double sampleRate,
                                               double gapSeconds);

// The bit period in samples, from the lengths of the half waves in the stretch: those of 0 bits
// last a bit period, those of 1 bits half of one. 0 when the stretch shows no steady signal.
double measureBitPeriod(const std::vector<float> &samples, SignalStretch stretch, double sampleRate);
