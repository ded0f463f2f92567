// One channel of a recording decoded as its samples come: DC removed, the level measured in
// blocks to find the stretches of signal, and each stretch decoded by a StretchDecoder once the
// samples leave a delay line one song gap long, by which time it is known whether they belong to
// a stretch and whether it has ended.
#pragma once

#include "klavex/playback/tapedecoder/signal_conditioning.h"
#include "klavex/playback/tapedecoder/stretch_decoder.h"
#include "klavex/playback/tapedecoder/stretch_finder.h"
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include <deque>
#include <memory>
#include <vector>

class ChannelDecoder {
  public:
    static constexpr double LOWEST_RATE = 8000;

    explicit ChannelDecoder(double sampleRate);

    void add(const float *samples, size_t stride, size_t count);
    std::vector<DecodedTapeSong> finish();
    // Frames read or repaired so far.
    size_t framesTaken() const;

  private:
    struct Routed {
        SignalStretch stretch;
        bool tooShort = false;
        std::unique_ptr<StretchDecoder> decoder;
        size_t from() const;
    };

    void condition(const float *samples, size_t count);
    void startWithOpening();
    void changeStretches(const StretchFinder::Change &change);
    void route(size_t limit);
    void endStretch(Routed &routed);

    double sampleRate;
    DcRemover dc;
    std::vector<float> opening; // gathered until the DC filter starts
    bool dcStarted = false;
    size_t blockLength, blockFill = 0;
    double blockSquares = 0;
    StretchFinder finder;
    size_t margin, delay;
    std::vector<float> delayed; // the delay line: samples from delayedBase on
    size_t delayedBase = 0;
    size_t written = 0; // samples that entered it
    size_t routed = 0;  // samples that left it
    std::vector<float> filtered;
    std::deque<Routed> stretches; // found, not yet fully routed
    size_t taken = 0;             // frames taken by finished stretches
    std::vector<DecodedTapeSong> songs;
};
