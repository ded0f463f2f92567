// Cuts a stream of tape bits into frames at their closing bytes (0x00 0xFD), bridging stretches
// that cannot be read, as the bits come. A frame is read when its closing bytes lie where they
// belong and every bit is clear; repaired when one bit of the closing bytes is wrong, every other
// bit clear and the next frame's closing bytes in place; else it is lost: a blank frame. After a
// slip of the bit clock or a damaged stretch the frames resume at the next closing bytes that a
// second frame end confirms.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"
#include "klavex/playback/tapedecoder/bit_reader.h"
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include <cstdint>
#include <vector>

// The frames of one stretch of signal, before it is cut into songs.
struct AssembledFrames {
    enum Kind : uint8_t { read, repaired, lost };
    std::vector<PianocorderFrame> frames; // lost frames are blank frames
    std::vector<Kind> kinds;
    std::vector<double> starts;   // sample position of each frame, -1 for a lost one
    std::vector<TapeLoss> losses; // seconds hold the sample position
    double end = 0;               // sample position after the last frame
};

class FrameAssembler {
  public:
    void add(const TapeBit &bit);
    // No more bits; endPosition: the position after the last bit.
    AssembledFrames finish(double endPosition);
    // Frames read or repaired so far.
    size_t framesTaken() const { return taken; }

  private:
    void assemble(bool last);
    int closingMismatches(size_t from) const;
    bool allClear(size_t from, size_t to) const;
    // A frame end (bit index after the closing bytes) at or after from whose closing bytes are
    // exact and confirmed by those of the frame before or after it. -1: none among the bits so
    // far (search resumes at searchedTo), -2: none at all (last).
    std::ptrdiff_t findFrameEnd(size_t from, bool last);
    std::ptrdiff_t slippedFrameEnd(size_t expected) const;
    void take(size_t start, bool repaired);
    void lose(double position, size_t frames);
    size_t count() const { return base + values.size(); }
    uint8_t value(size_t index) const { return values[index - base]; }
    double startOf(size_t index) const;

    std::vector<uint8_t> values, clears;
    std::vector<double> bitStarts;
    size_t base = 0; // bit index of values[0]
    double endPosition = 0;
    bool finished = false;

    bool begun = false; // the first frame end was found
    size_t start = 0;   // bit index where the next frame starts
    size_t searchedTo = 0;
    bool searching = false;    // lost in a damaged stretch, looking for the next frame end
    double searchPosition = 0; // where the search began
    bool stopped = false;
    size_t taken = 0;
    AssembledFrames out;
};
