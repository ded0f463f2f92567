// A song's tape signal made by the player's own tape-signal writer, as the converter sends it at a
// steady rate: one channel of floats.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <vector>

namespace impairments {

// The frames at bitRate, at sampleRate, each frame's length rounded with the carry the converter uses.
std::vector<float> renderTapeSignal(const std::vector<PianocorderFrame> &frames, double bitRate,
                                    double sampleRate = 48000);

// Frames that agree with truth, counted from the first decoded frame placed where it best fits
// (within a few frames); frames missing at the end count as wrong.
struct FrameComparison {
    size_t wrong = 0;
    size_t total = 0;
    double errorRate() const {
        return total == 0 ? 0 : static_cast<double>(wrong) / static_cast<double>(total);
    }
};
FrameComparison compareFrames(const std::vector<PianocorderFrame> &truth,
                              const std::vector<PianocorderFrame> &decoded);

} // namespace impairments
