/*
 * Cuts the bits of one stretch into frames, stepping from one frame end to the next. add stores
 * the bits and runs assemble at intervals; assemble first fixes start at a confirmed frame end,
 * then takes the frame there, marks it lost, or searches for the next confirmed end. Bit indexes
 * count from the stretch's first bit and base turns them into vector positions, so the three bit
 * vectors and base must change together. finish runs assemble a last time, without waiting for
 * look-ahead, and moves the result out.
 */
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
// Bits a frame's decision looks past its start: the next frame and a slip.
constexpr size_t LOOK_AHEAD = 2 * FRAME_BITS + LARGEST_SLIP + 1;
// Bits behind the frames are dropped once this many have gathered.
constexpr size_t DROPPED_AT_ONCE = 1 << 16;

} // namespace

void FrameAssembler::add(const TapeBit &bit) {
    values.push_back(bit.value);
    clears.push_back(bit.clear);
    bitStarts.push_back(bit.start);
    if (values.size() % 256 == 0)
        assemble(false);
}

AssembledFrames FrameAssembler::finish(double end) {
    endPosition = end;
    finished = true;
    assemble(true);
    // start now lies just past the last frame; when no bit follows it, startOf falls back to
    // endPosition.
    if (!out.frames.empty())
        out.end = startOf(start);
    return std::move(out);
}

double FrameAssembler::startOf(size_t index) const {
    return index < count() ? bitStarts[index - base] : endPosition;
}

// Counts the wrong bits among 16: 0x00FC read against 0x00FD gives 1. All 16 must be among the
// held bits, as value does no check.
int FrameAssembler::closingMismatches(size_t from) const {
    uint16_t pattern = 0;
    for (int i = 0; i < CLOSING_BITS; i++)
        pattern = static_cast<uint16_t>(pattern << 1 | value(from + static_cast<size_t>(i)));
    return std::popcount(static_cast<uint16_t>(pattern ^ CLOSING_PATTERN));
}

bool FrameAssembler::allClear(size_t from, size_t to) const {
    return std::all_of(clears.begin() + static_cast<std::ptrdiff_t>(from - base),
                       clears.begin() + static_cast<std::ptrdiff_t>(to - base),
                       [](uint8_t c) { return c != 0; });
}

std::ptrdiff_t FrameAssembler::findFrameEnd(size_t from, bool last) {
    const size_t total = count();
    size_t end = std::max<size_t>({from, CLOSING_BITS, searchedTo});
    for (; end <= total; end++) {
        // Until the last call, an end is judged once a whole frame has come after it, as that
        // frame may be what confirms it.
        bool decidable = last || end + FRAME_BITS <= total;
        if (!decidable)
            break;
        if (closingMismatches(end - CLOSING_BITS) != 0)
            continue;
        bool after = end + FRAME_BITS <= total && closingMismatches(end + FRAME_BITS - CLOSING_BITS) == 0;
        bool before =
            end >= FRAME_BITS + CLOSING_BITS && closingMismatches(end - FRAME_BITS - CLOSING_BITS) == 0;
        // This can hold in the last call alone: with too few bits left for another frame, an exact
        // end is accepted unconfirmed if a whole frame fits before it.
        bool atEnd = end + FRAME_BITS > total;
        if (after || before || (atEnd && end >= FRAME_BITS)) {
            searchedTo = 0;
            return static_cast<std::ptrdiff_t>(end);
        }
    }
    // The next call resumes here instead of testing the same positions again; a find sets it back
    // to 0 for the next search.
    searchedTo = end;
    return last ? -2 : -1;
}

std::ptrdiff_t FrameAssembler::slippedFrameEnd(size_t expected) const {
    const size_t total = count();
    // Nearest first, the earlier one before the later: an expected end of 1000 tries 999, 1001,
    // 998, 1002, 997 and 1003.
    for (int distance = 1; distance <= LARGEST_SLIP; distance++)
        for (int sign : {-1, 1}) {
            auto end = static_cast<std::ptrdiff_t>(expected) + sign * distance;
            if (end < CLOSING_BITS || static_cast<size_t>(end) > total)
                continue;
            if (closingMismatches(static_cast<size_t>(end) - CLOSING_BITS) == 0)
                return end;
        }
    return -1;
}

void FrameAssembler::assemble(bool last) {
    if (stopped)
        return;
    const size_t total = count();
    if (!begun) {
        std::ptrdiff_t found = findFrameEnd(CLOSING_BITS, last);
        if (found == -1)
            return;
        if (found == -2) {
            stopped = true;
            return;
        }
        // A partial frame before the first frame end is no frame.
        auto end = static_cast<size_t>(found);
        start = end >= FRAME_BITS ? end - FRAME_BITS : end;
        begun = true;
    }
    while (start + FRAME_BITS <= total && (last || start + LOOK_AHEAD <= total)) {
        if (searching) {
            // Lost in a damaged stretch: resume at the next confirmed frame end.
            std::ptrdiff_t next = findFrameEnd(start + FRAME_BITS + LARGEST_SLIP + 1, last);
            if (next == -1)
                return;
            searching = false;
            // With no frame end left nothing is recorded as lost, and start stays where the damage
            // began.
            if (next == -2) {
                stopped = true;
                return;
            }
            auto resume = static_cast<size_t>(next) - FRAME_BITS;
            // The gap is rounded to whole frames to keep the later ones in time: 2.4 frames count
            // as 2, and 0.3 as 1 through the minimum below.
            double frames = std::round(static_cast<double>(resume - start) / FRAME_BITS);
            lose(searchPosition, std::max<size_t>(1, static_cast<size_t>(frames)));
            start = resume;
            continue;
        }
        int wrong = closingMismatches(start + FRAME_BITS - CLOSING_BITS);
        bool clear = allClear(start, start + FRAME_BITS);
        if (wrong == 0 && clear) {
            take(start, false);
            start += FRAME_BITS;
            continue;
        }
        bool nextInPlace =
            start + 2 * FRAME_BITS <= total && closingMismatches(start + 2 * FRAME_BITS - CLOSING_BITS) == 0;
        // The next closing bytes in place show that this frame has its full length, so one wrong
        // closing bit can be put right. A final frame lacks that proof and is lost below.
        if (wrong == 1 && clear && nextInPlace) {
            take(start, true);
            start += FRAME_BITS;
            continue;
        }
        if (wrong <= 1) {
            // In place but not clearly read.
            lose(startOf(start), 1);
            start += FRAME_BITS;
            continue;
        }
        // The frame end moved: the clock slipped inside this frame.
        std::ptrdiff_t slipped = slippedFrameEnd(start + FRAME_BITS);
        if (slipped >= 0) {
            lose(startOf(start), 1);
            start = static_cast<size_t>(slipped);
            continue;
        }
        searching = true;
        searchPosition = startOf(start);
    }
    if (last && !searching)
        stopped = true;
    // Bits well behind the next frame, or the search (and a frame end's confirmation before
    // them), are dropped.
    const size_t from = searching ? std::max(start, searchedTo) : start;
    const size_t keepFrom = from > FRAME_BITS + CLOSING_BITS ? from - FRAME_BITS - CLOSING_BITS : 0;
    if (keepFrom > base + DROPPED_AT_ONCE) {
        auto drop = static_cast<std::ptrdiff_t>(keepFrom - base);
        values.erase(values.begin(), values.begin() + drop);
        clears.erase(clears.begin(), clears.begin() + drop);
        bitStarts.erase(bitStarts.begin(), bitStarts.begin() + drop);
        base = keepFrom;
    }
}

void FrameAssembler::take(size_t from, bool repaired) {
    PianocorderFrame frame{};
    for (int i = 0; i < FRAME_BITS - CLOSING_BITS; i++)
        frame.setBit(i, value(from + static_cast<size_t>(i)) != 0);
    // Written from the constant and not from the tape, which puts a repaired frame's mark right.
    frame.bytes[PianocorderFrame::END_MARK_BYTE] = PianocorderFrame::END_MARK;
    out.frames.push_back(frame);
    out.kinds.push_back(repaired ? AssembledFrames::repaired : AssembledFrames::read);
    out.starts.push_back(startOf(from));
    taken++;
}

void FrameAssembler::lose(double position, size_t frames) {
    // A loss that touches the previous one extends it: 2 frames lost from frame 10 end at 12, so a
    // loss at frames.size() 12 joins them and the first position stays. The test must come before
    // the blanks are added.
    if (!out.losses.empty() &&
        out.losses.back().firstFrame + out.losses.back().frameCount == out.frames.size())
        out.losses.back().frameCount += frames;
    else
        out.losses.push_back({out.frames.size(), frames, position});
    for (size_t i = 0; i < frames; i++) {
        out.frames.push_back(PianocorderFrame::blank());
        out.kinds.push_back(AssembledFrames::lost);
        out.starts.push_back(-1);
    }
}
