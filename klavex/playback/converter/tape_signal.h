// The tape signal: one Pianocorder frame modulated into one channel of a stereo audio block.
//
// A 1 bit is one full sine period at the bit rate with amplitude 8192, a 0 bit one half period with
// amplitude 16384. Every 0 bit reverses the polarity used by the bits after it, so the half waves of
// 0 bits alternate in sign. The polarity lives as long as the writer: it carries over from frame to
// frame and from song to song.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstdint>
#include <vector>

class TapeSignal {
  public:
    // Writes sampleFrames stereo sample frames (left sample first) into block: the signal on the
    // right channel and silence on the left, or the other way round with swapChannels.
    void write(const PianocorderFrame &frame, int16_t *block, int sampleFrames, bool swapChannels);

    int polarity() const { return tapePolarity; }

  private:
    // sin(pi x k / n) for k = 0 .. 2n - 1: the sines of a frame of n sample frames. A frame length
    // met twice in a row gets a table (at a steady rate the length alternates between two values,
    // so two are kept); while the rate moves, the sines are computed sample by sample.
    struct SineTable {
        int64_t n = 0;
        std::vector<double> values;
    };
    const double *sineTableFor(int64_t n);

    int tapePolarity = 0;
    SineTable tables[2];
    int nextTable = 0;
    int64_t previousLength = 0;
};
