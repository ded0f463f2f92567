#include "tests/endtoend/tape_demodulator.h"

#include <algorithm>
#include <cstdlib>

namespace tapecheck {

namespace {

struct HalfWave {
    double start; // boundary positions in samples, halfway between the half waves
    double end;
    int peak;
};

// Splits the samples into half waves at every change of sign; zero samples belong to neither side.
std::vector<HalfWave> halfWaves(const std::vector<int16_t> &samples, double samplesPerBit, int &silentGaps) {
    std::vector<HalfWave> waves;
    int sign = 0;
    size_t first = 0, last = 0;
    int peak = 0;
    size_t zeroRun = 0;
    auto close = [&](double boundary) {
        if (sign != 0)
            waves.push_back({0, boundary, peak});
    };
    for (size_t i = 0; i < samples.size(); i++) {
        int value = samples[i];
        if (value == 0) {
            zeroRun++;
            continue;
        }
        int valueSign = value > 0 ? 1 : -1;
        if (sign != 0 && zeroRun > samplesPerBit * 1.5)
            silentGaps++;
        zeroRun = 0;
        if (valueSign != sign) {
            double boundary = sign == 0 ? i - 0.5 : (last + i) / 2.0;
            close(boundary);
            sign = valueSign;
            first = i;
            peak = 0;
            if (!waves.empty() && waves.back().end == boundary && waves.size() > 0)
                ; // the previous wave ends where this one starts
            waves.push_back({boundary, 0, 0});
            waves.pop_back(); // the wave is recorded when it closes; keep its start here
            pendingStart(boundary);
        }
        last = i;
        peak = std::max(peak, std::abs(value));
    }
    (void)first;
    close(last + 0.5);
    return waves;
}

} // namespace

} // namespace tapecheck
