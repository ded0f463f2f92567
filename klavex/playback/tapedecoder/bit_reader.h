// Reads the bits of a tape signal: a phase-locked bit clock over the prepared samples, the sums of
// the two halves of every bit cell, and the bits that fit them best along the chain of signs the
// signal follows from cell to cell.
#pragma once

#include "klavex/playback/tapedecoder/signal_conditioning.h"

#include <cstdint>
#include <vector>

struct TapeBits {
    std::vector<uint8_t> values; // 0 or 1
    std::vector<uint8_t> clear;  // 1 when the cell held a clear bit at the usual level
    std::vector<double> starts;  // sample position where each cell starts; one more entry at the end
};

// Reads the cells of the stretch, starting with the period bitPeriod (samples).
TapeBits readTapeBits(const std::vector<float> &samples, SignalStretch stretch, double bitPeriod);
