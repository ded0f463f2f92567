#include "klavex/playback/tapedecoder/stretch_finder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SILENCE_FRACTION = 0.2;
constexpr size_t HELD_BLOCKS = 10;
constexpr double LOUD_MEMORY_SECONDS = 10;

} // namespace

StretchFinder::StretchFinder(size_t blockLength, size_t gapBlocks, double blocksPerSecond)
    : blockLength(blockLength), gapBlocks(std::max<size_t>(1, gapBlocks)),
      decay(std::exp(-1 / (LOUD_MEMORY_SECONDS * blocksPerSecond))) {}

StretchFinder::Change StretchFinder::addBlock(double level) {
    Change change;
    const size_t b = block++;
    if (!std::isfinite(level))
        level = 0;
    recent.push_back(level);
    if (recent.size() > HELD_BLOCKS)
        recent.pop_front();
    const double held = *std::min_element(recent.begin(), recent.end());
    loud = std::max(loud * decay, held);
    const bool isLoud = loud > 0 && level >= SILENCE_FRACTION * loud;
    if (!inStretch) {
        if (isLoud) {
            inStretch = true;
            first = last = b;
            quiet = 0;
            strongest = held;
            change.begun = first * blockLength;
        }
        return change;
    }
    // A signal far louder than all of the stretch before it, which lasted a tenth of a second or
    // more (a signal that fades in is one stretch): what came before was no part of it. The new
    // stretch takes in the block before the loud ones, which may hold the signal's first samples.
    const size_t rise = b >= HELD_BLOCKS + first ? b - HELD_BLOCKS : first;
    if (held * SILENCE_FRACTION > strongest && rise >= first + HELD_BLOCKS) {
        change.ended = SignalStretch{first * blockLength, rise * blockLength};
        first = last = rise;
        quiet = 0;
        strongest = held;
        change.begun = first * blockLength;
        return change;
    }
    strongest = std::max(strongest, held);
    if (isLoud) {
        last = b;
        quiet = 0;
    } else if (++quiet >= gapBlocks) {
        inStretch = false;
        change.ended = SignalStretch{first * blockLength, (last + 1) * blockLength};
    }
    return change;
}

std::optional<SignalStretch> StretchFinder::finish(size_t totalSamples) {
    if (!inStretch)
        return std::nullopt;
    inStretch = false;
    return SignalStretch{first * blockLength, std::min(totalSamples, (last + 1) * blockLength)};
}
