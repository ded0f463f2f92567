// Reads the bits of a tape signal as its samples come: a phase-locked bit clock over the prepared
// samples, the sums of the two halves of every bit cell, and the bits that fit them best along the
// chain of signs the signal follows from cell to cell. Only the samples near the clock and the
// cells still open to the chain's decision are held.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct TapeBit {
    uint8_t value; // 0 or 1
    uint8_t clear; // 1 when the cell held a clear bit at the usual level
    double start;  // sample position where the cell starts
};

class BitReader {
  public:
    using BitSink = std::function<void(const TapeBit &bit)>;

    // bitPeriod: the measured period (samples); each bit read goes to sink, in order.
    BitReader(double bitPeriod, BitSink sink);

    // The next prepared samples (positions count on from 0).
    void add(const float *samples, size_t count);
    // No more samples: the last cells are read and decided. Answers the position after the last
    // cell.
    double finish();

  private:
    struct Cell {
        double first, second; // the halves' sums
        double level;         // the usual level at the cell, 0 in a dropout
        double start;
    };
    struct Step {
        uint8_t from[2]; // state before, for each state after
        uint8_t bit[2];
    };

    void readCells(bool last);
    double integrate(double from, double to) const;
    double valueAt(double position) const;
    double firstCellStart() const;
    void chain(const Cell &cell);
    void decide(size_t count, int state);

    double bitPeriod, period, lowest, highest;
    BitSink sink;
    std::vector<float> samples; // samples[0] is position base
    size_t base = 0;
    bool started = false;
    double start = 0;
    double level = 0; // the usual size of a 0 bit's two halves together
    // The chain: cells not yet decided, their steps, and the scores of the two states.
    std::deque<Cell> open;
    std::deque<Step> steps;
    double score[2] = {0, 0};
};
