/*
 * Turns frames into a mono tape signal and, at the other end of a test, counts how many frames a
 * decoder got wrong. One TapeSignal object serves all frames of a rendering, and the rounding
 * error of each frame's length is carried into the next.
 */
#include "tools/taperobustness/tape_signal_render.h"

#include "klavex/playback/converter/tape_signal.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace impairments {

std::vector<float> renderTapeSignal(const std::vector<PianocorderFrame> &frames, double bitRate,
                                    double sampleRate) {
    TapeSignal signal;
    const double samplesPerFrame = sampleRate * PianocorderFrame::BIT_COUNT / bitRate;
    // Two values per sample. carry stays within half a sample, so n is at most one above
    // samplesPerFrame and the block is large enough.
    std::vector<int16_t> block(static_cast<size_t>(2 * (samplesPerFrame + 2)));
    std::vector<float> out;
    out.reserve(static_cast<size_t>(samplesPerFrame * static_cast<double>(frames.size())) + 1);
    double carry = 0;
    for (const PianocorderFrame &frame : frames) {
        // At 100.4 samples a frame the lengths run 100, 101, 100, 101, 100: 502 in all, exactly
        // five frames, so the bit rate does not drift.
        int n = static_cast<int>(samplesPerFrame + carry + 0.5);
        carry = samplesPerFrame + carry - n;
        signal.write(frame, block.data(), n, false);
        // Keeps the second value of each pair, scaled to -1..1.
        for (int i = 0; i < n; i++)
            out.push_back(block[static_cast<size_t>(2 * i + 1)] / 32768.0f);
    }
    return out;
}

FrameComparison compareFrames(const std::vector<PianocorderFrame> &truth,
                              const std::vector<PianocorderFrame> &decoded) {
    // A true frame whose partner falls outside decoded counts as wrong, so lost frames are not
    // overlooked.
    auto wrongAt = [&](std::ptrdiff_t shift) {
        size_t wrong = 0;
        for (size_t i = 0; i < truth.size(); i++) {
            std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) + shift;
            if (at < 0 || at >= static_cast<std::ptrdiff_t>(decoded.size()) ||
                std::memcmp(truth[i].bytes, decoded[static_cast<size_t>(at)].bytes, PianocorderFrame::SIZE) !=
                    0)
                wrong++;
        }
        return wrong;
    };
    FrameComparison result{truth.size(), truth.size()};
    // The decoder may start a few frames early or late, so the best of seven alignments counts:
    // with two extra frames in front, shift 2 matches.
    for (std::ptrdiff_t shift = -3; shift <= 3; shift++)
        result.wrong = std::min(result.wrong, wrongAt(shift));
    return result;
}

} // namespace impairments
