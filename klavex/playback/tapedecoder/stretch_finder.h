// Finds the stretches of a channel that hold signal, from the levels of its blocks as they come:
// a stretch ends where the level stays below a fifth of the loud level for the song gap or longer,
// and one quiet against a much louder signal that follows it ends where that signal begins (hiss
// before a song). The loud level is the level held for a tenth of a second (a click does not
// count), decaying slowly while it is not reached again.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

struct SignalStretch {
    size_t begin = 0;
    size_t end = 0; // 0 while the stretch goes on
};

class StretchFinder {
  public:
    // blockLength: samples per level block; gapBlocks: quiet blocks that end a stretch.
    StretchFinder(size_t blockLength, size_t gapBlocks, double blocksPerSecond);

    // The level (root mean square) of the next block. Answers the stretches that changed: one
    // that ended, and one that began (either may be absent).
    struct Change {
        std::optional<SignalStretch> ended;
        std::optional<size_t> begun; // first sample of a new stretch
    };
    Change addBlock(double level);
    // The channel ended after totalSamples: the stretch that was going on ends.
    std::optional<SignalStretch> finish(size_t totalSamples);

  private:
    size_t blockLength, gapBlocks;
    double decay;
    std::deque<double> recent; // the levels of the last blocks, for the held level
    double loud = 0;
    size_t block = 0; // index of the next block
    bool inStretch = false;
    size_t first = 0, last = 0, quiet = 0;
    double strongest = 0; // the highest held level in the stretch
};
