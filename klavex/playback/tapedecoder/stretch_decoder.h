// Decodes one stretch of signal as its samples come: the bit period measured over the stretch's
// first seconds (low-passed against noise far above the signal), then the samples low-passed to
// the song's band and read by the bit clock into bits, and the bits into frames.
#pragma once

#include "klavex/playback/tapedecoder/bit_reader.h"
#include "klavex/playback/tapedecoder/frame_assembler.h"
#include "klavex/playback/tapedecoder/signal_conditioning.h"

#include <memory>
#include <optional>
#include <vector>

class StretchDecoder {
  public:
    // margin: samples of silence added after the stretch, for the filter's delay.
    StretchDecoder(double sampleRate, size_t margin);

    void add(const float *samples, size_t count);
    // The stretch ended; answers its frames (none when it held no steady signal).
    AssembledFrames finish();
    size_t framesTaken() const { return assembler.framesTaken(); }

  private:
    void measure();

    double sampleRate;
    size_t margin;
    std::vector<float> measuring; // the first seconds, until the period is known
    bool measured = false;
    std::optional<LowPassFilter> band;
    std::unique_ptr<BitReader> reader;
    FrameAssembler assembler;
    std::vector<float> pending; // filtered samples on their way to the reader
};
