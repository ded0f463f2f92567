#include "klavex/playback/tapedecoder/frame_assembler.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int FRAME_BITS = PianocorderFrame::BIT_COUNT;
constexpr int CLOSING_BITS = 16;
constexpr uint16_t CLOSING_PATTERN = 0x00FD;
// How far a slip of the bit clock may move a frame end and still be taken for the same one.
constexpr int LARGEST_SLIP = 3;
constexpr size_t RATE_STRETCH_FRAMES = 16;

class Assembler {
  public:
    Assembler(const TapeBits &bits, double sampleRate) : bits(bits), sampleRate(sampleRate) {}

    DecodedTapeSong run() {
        const size_t count = bits.values.size();
        std::ptrdiff_t found = findFrameEnd(CLOSING_BITS);
        if (found < 0)
            return song;
        // A partial frame before the first frame end is no frame.
        size_t start = static_cast<size_t>(found) >= FRAME_BITS ? static_cast<size_t>(found) - FRAME_BITS
                                                                : static_cast<size_t>(found);
        firstBit = start;
        while (start + FRAME_BITS <= count) {
            int wrong = closingMismatches(start + FRAME_BITS - CLOSING_BITS);
            bool clear = allClear(start, start + FRAME_BITS);
            if (wrong == 0 && clear) {
                take(start, false);
                start += FRAME_BITS;
                continue;
            }
            bool nextInPlace = start + 2 * FRAME_BITS <= count &&
                               closingMismatches(start + 2 * FRAME_BITS - CLOSING_BITS) == 0;
            if (wrong == 1 && clear && nextInPlace) {
                take(start, true);
                start += FRAME_BITS;
                continue;
            }
            if (wrong <= 1) {
                // In place but not clearly read.
                lose(start, 1);
                start += FRAME_BITS;
                continue;
            }
            // The frame end moved: the clock slipped inside this frame.
            std::ptrdiff_t slipped = slippedFrameEnd(start + FRAME_BITS);
            if (slipped >= 0) {
                lose(start, 1);
                start = static_cast<size_t>(slipped);
                continue;
            }
            // Lost in a damaged stretch: resume at the next confirmed frame end.
            std::ptrdiff_t next = findFrameEnd(start + FRAME_BITS + LARGEST_SLIP + 1);
            if (next < 0)
                break;
            auto resume = static_cast<size_t>(next) - FRAME_BITS;
            double frames = std::round(static_cast<double>(resume - start) / FRAME_BITS);
            lose(start, std::max<size_t>(1, static_cast<size_t>(frames)));
            start = resume;
        }
        lastBit = start;
        finishRates();
        return song;
    }

  private:
    int closingMismatches(size_t from) const {
        uint16_t value = 0;
        for (int i = 0; i < CLOSING_BITS; i++)
            value = static_cast<uint16_t>(value << 1 | bits.values[from + static_cast<size_t>(i)]);
        return std::popcount(static_cast<uint16_t>(value ^ CLOSING_PATTERN));
    }

    bool allClear(size_t from, size_t to) const {
        return std::all_of(bits.clear.begin() + static_cast<std::ptrdiff_t>(from),
                           bits.clear.begin() + static_cast<std::ptrdiff_t>(to),
                           [](uint8_t c) { return c != 0; });
    }

    // The first frame end (index after its closing bytes) at or after from whose closing bytes are
    // exact and confirmed by those of the frame before or after it; -1 when there is none.
    std::ptrdiff_t findFrameEnd(size_t from) const {
        const size_t count = bits.values.size();
        for (size_t end = std::max<size_t>(from, CLOSING_BITS); end <= count; end++) {
            if (closingMismatches(end - CLOSING_BITS) != 0)
                continue;
            bool after = end + FRAME_BITS <= count && closingMismatches(end + FRAME_BITS - CLOSING_BITS) == 0;
            bool before =
                end >= FRAME_BITS + CLOSING_BITS && closingMismatches(end - FRAME_BITS - CLOSING_BITS) == 0;
            bool last = end + FRAME_BITS > count;
            if (after || before || (last && end >= FRAME_BITS))
                return static_cast<std::ptrdiff_t>(end);
        }
        return -1;
    }

    std::ptrdiff_t slippedFrameEnd(size_t expected) const {
        const size_t count = bits.values.size();
        for (int distance = 1; distance <= LARGEST_SLIP; distance++)
            for (int sign : {-1, 1}) {
                auto end = static_cast<std::ptrdiff_t>(expected) + sign * distance;
                if (end < CLOSING_BITS || static_cast<size_t>(end) > count)
                    continue;
                if (closingMismatches(static_cast<size_t>(end) - CLOSING_BITS) == 0)
                    return end;
            }
        return -1;
    }

    void take(size_t start, bool repaired) {
        PianocorderFrame frame{};
        for (int i = 0; i < FRAME_BITS - CLOSING_BITS; i++)
            frame.setBit(i, bits.values[start + static_cast<size_t>(i)] != 0);
        frame.bytes[PianocorderFrame::END_MARK_BYTE] = PianocorderFrame::END_MARK;
        song.frames.push_back(frame);
        (repaired ? song.framesRepaired : song.framesRead)++;
        frameStarts.push_back(bits.starts[start]);
    }

    void lose(size_t start, size_t frames) {
        if (!song.losses.empty() &&
            song.losses.back().firstFrame + song.losses.back().frameCount == song.frames.size())
            song.losses.back().frameCount += frames;
        else
            song.losses.push_back({song.frames.size(), frames, bits.starts[start] / sampleRate});
        for (size_t i = 0; i < frames; i++) {
            song.frames.push_back(PianocorderFrame::blank());
            frameStarts.push_back(-1);
        }
        song.framesLost += frames;
    }

    // Rates over the frames that were read, from the cells' positions.
    void finishRates() {
        if (song.frames.empty())
            return;
        double span = bits.starts[lastBit] - bits.starts[firstBit];
        song.startSeconds = bits.starts[firstBit] / sampleRate;
        song.endSeconds = bits.starts[lastBit] / sampleRate;
        if (span > 0)
            song.meanRate = static_cast<double>(lastBit - firstBit) * sampleRate / span;
        song.lowestRate = song.highestRate = song.meanRate;
        bool first = true;
        for (size_t i = 0; i + RATE_STRETCH_FRAMES < frameStarts.size(); i += RATE_STRETCH_FRAMES) {
            double from = frameStarts[i], to = frameStarts[i + RATE_STRETCH_FRAMES];
            if (from < 0 || to <= from)
                continue;
            double rate = RATE_STRETCH_FRAMES * FRAME_BITS * sampleRate / (to - from);
            song.lowestRate = first ? rate : std::min(song.lowestRate, rate);
            song.highestRate = first ? rate : std::max(song.highestRate, rate);
            first = false;
        }
    }

    const TapeBits &bits;
    double sampleRate;
    DecodedTapeSong song;
    std::vector<double> frameStarts; // -1 for a lost frame
    size_t firstBit = 0, lastBit = 0;
};

} // namespace

DecodedTapeSong assembleFrames(const TapeBits &bits, double sampleRate) {
    return Assembler(bits, sampleRate).run();
}
