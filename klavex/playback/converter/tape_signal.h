// The tape signal: one Pianocorder frame modulated into one channel of a stereo audio block.
//
// A 1 bit is one full sine period at the bit rate with amplitude 8192, a 0 bit one half period with
// amplitude 16384. Every 0 bit reverses the polarity used by the bits after it, so the half waves of
// 0 bits alternate in sign. The polarity lives as long as the writer: it carries over from frame to
// frame and from song to song.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstdint>
#include <memory>
#include <vector>

// The samples of the four bit waves for one frame length and volume (see TapeSignal).
struct TapeWaveTable {
    int64_t n = 0;
    int volume = 255;
    std::vector<int16_t> samples;
};

class TapeSignal {
  public:
    // The host's full volume: samples as made.
    static constexpr int FULL_VOLUME = 255;

    // Writes sampleFrames stereo sample frames (left sample first) into block: the signal on the
    // right channel and silence on the left, or the other way round with swapChannels. With a
    // volume below FULL_VOLUME each sample s becomes s x volume / 255 (truncated toward zero), as
    // the host would scale it.
    void write(const PianocorderFrame &frame, int16_t *block, int sampleFrames, bool swapChannels,
               int volume = FULL_VOLUME);

    int polarity() const { return tapePolarity; }

    // Scales count samples, stride apart, as write does with volume.
    static void scale(int16_t *samples, int count, int stride, int volume);

  private:
    // The stereo sample frames of a frame of n sample frames for each of the four waves a bit can
    // have (a full period up or down, a half period up or down), each with the signal on the right
    // and on the left channel, at one volume: wave w of layout l starts at (2 w + l) x 2 n, two
    // samples a sample frame, with room after the last wave for a bit's whole copy. A bit's samples
    // are then copied from its wave. A frame length met twice in a row gets a table (at a steady
    // rate the length alternates between two values); the tables are shared by every writer of the
    // process, so the next song finds them made. While the rate moves, the samples are computed one
    // by one.
    const int16_t *waveTableFor(int64_t n, int volume);
    void writeFromTable(const PianocorderFrame &frame, const int16_t *waves, int16_t *block, int64_t n,
                        int signalChannel);

    int tapePolarity = 0;
    // The two tables last used, without asking the shared store.
    std::shared_ptr<const TapeWaveTable> tables[2];
    int nextTable = 0;
    int64_t previousLength = 0;
};
