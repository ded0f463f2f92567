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
    // The stereo sample frames of a frame of n sample frames for each of the four waves a bit can
    // have (a full period up or down, a half period up or down), each with the signal on the right
    // and on the left channel: wave w of layout l starts at (2 w + l) x 2 n, two samples a sample
    // frame. A bit's samples are then copied from its wave. A frame length met twice in a row gets
    // a table (at a steady rate the length alternates between two values, so two are kept); while
    // the rate moves, the samples are computed one by one.
    struct WaveTable {
        int64_t n = 0;
        std::vector<int16_t> samples;
    };
    const int16_t *waveTableFor(int64_t n);
    void writeFromTable(const PianocorderFrame &frame, const int16_t *waves, int16_t *block, int64_t n,
                        int signalChannel);

    int tapePolarity = 0;
    WaveTable tables[2];
    int nextTable = 0;
    int64_t previousLength = 0;
    std::vector<double> sines; // scratch for building a table
};
