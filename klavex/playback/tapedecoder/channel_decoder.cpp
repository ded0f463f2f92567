/*
 * Turns one channel's samples into songs as they arrive. add filters them and passes them to
 * condition, which sends block levels to the stretch finder and the samples into a delay line;
 * route hands what leaves that line to the stretch decoders, and endStretch cuts their frames into
 * songs. Positions count samples from the channel's start, and a stretch whose end is 0 is still
 * open. finish comes last: it closes the open stretch, empties the delay line and moves the songs
 * out.
 */
#include "klavex/playback/tapedecoder/channel_decoder.h"

#include "klavex/playback/tapedecoder/song_cutter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LEVEL_BLOCK_SECONDS = 0.01;
// Compared with a length that includes the leading margin, as begin has already been moved back by
// then. At 48000 Hz a stretch needs 12000 samples to count.
constexpr double SHORTEST_STRETCH_SECONDS = 0.25;
constexpr double STRETCH_MARGIN_SECONDS = 0.005;
// Blocks the stretch finder may take to decide where a stretch begins, past the gap.
constexpr size_t DECIDING_BLOCKS = 12;
constexpr size_t CHUNK_SAMPLES = 4096;
// Samples that left the delay line are dropped once this many have gathered.
constexpr size_t DROPPED_AT_ONCE = 1 << 16;

size_t gapBlocks() {
    return static_cast<size_t>(SONG_GAP_SECONDS / LEVEL_BLOCK_SECONDS);
}

} // namespace

size_t ChannelDecoder::Routed::from() const {
    return stretch.begin;
}

// Members are initialised in the order the class declares them, so blockLength must stay declared
// before finder and delay, and margin before delay.
ChannelDecoder::ChannelDecoder(double sampleRate)
    : sampleRate(sampleRate), dc(sampleRate),
      blockLength(std::max<size_t>(1, static_cast<size_t>(sampleRate * LEVEL_BLOCK_SECONDS))),
      finder(blockLength, gapBlocks(), 1 / LEVEL_BLOCK_SECONDS),
      margin(static_cast<size_t>(sampleRate * STRETCH_MARGIN_SECONDS)),
      delay((gapBlocks() + DECIDING_BLOCKS) * blockLength + 2 * margin) {
    opening.reserve(DcRemover::openingLength(sampleRate));
}

// The opening samples measure the offset the filter takes out, then go through it and on like any
// later sample.
void ChannelDecoder::startWithOpening() {
    dcStarted = true;
    dc.start(opening.data(), opening.size());
    for (float &early : opening)
        early = dc.filter(early);
    condition(opening.data(), opening.size());
    opening = {};
}

void ChannelDecoder::add(const float *samples, size_t stride, size_t count) {
    size_t i = 0;
    for (; !dcStarted && i < count; i++) {
        opening.push_back(samples[i * stride]);
        if (opening.size() >= DcRemover::openingLength(sampleRate))
            startWithOpening();
    }
    while (i < count) {
        const size_t n = std::min(count - i, CHUNK_SAMPLES);
        filtered.resize(n);
        for (size_t k = 0; k < n; k++)
            filtered[k] = dc.filter(samples[(i + k) * stride]);
        condition(filtered.data(), n);
        i += n;
    }
}

// The samples' levels, block by block, to the stretch finder; the samples into the delay line, and
// those leaving it to their stretches.
void ChannelDecoder::condition(const float *samples, size_t count) {
    // A block may span calls: with blocks of 480 samples, a call of 4096 fills eight and leaves
    // 256, and the next call's first 224 complete the ninth.
    for (size_t i = 0; i < count;) {
        const size_t n = std::min(count - i, blockLength - blockFill);
        double squares = 0;
        for (size_t k = 0; k < n; k++)
            squares += double(samples[i + k]) * samples[i + k];
        blockSquares += squares;
        blockFill += n;
        i += n;
        if (blockFill == blockLength) {
            changeStretches(finder.addBlock(std::sqrt(blockSquares / static_cast<double>(blockLength))));
            blockFill = 0;
            blockSquares = 0;
        }
    }
    // The finder has heard these samples before route releases older ones, so a change it reports
    // on them is already known to route.
    delayed.insert(delayed.end(), samples, samples + count);
    written += count;
    if (written > delay)
        route(written - delay);
}

void ChannelDecoder::changeStretches(const StretchFinder::Change &change) {
    // The end is handled before the beginning, because a new stretch also has end 0 and would be
    // closed at once by a change that holds both.
    if (change.ended) {
        for (Routed &routed : stretches)
            if (routed.stretch.end == 0) {
                routed.stretch.end = change.ended->end;
                routed.tooShort = static_cast<double>(routed.stretch.end - routed.stretch.begin) <
                                  SHORTEST_STRETCH_SECONDS * sampleRate;
            }
    }
    if (change.begun) {
        Routed routed;
        // A little of the silence around, for the filters' delay.
        routed.stretch.begin = *change.begun > margin ? *change.begun - margin : 0;
        stretches.push_back(std::move(routed));
    }
}

// The samples up to limit go to every stretch they belong to; a stretch whose last sample has
// passed is decoded to its end.
void ChannelDecoder::route(size_t limit) {
    // Each stretch takes the part of its own range that is newly leaving the line: with routed at
    // 10000, limit 14096 and begin 12000 it gets 2096 samples. Where the margins of neighbours
    // overlap, both get the samples.
    for (Routed &stretch : stretches) {
        const size_t from = std::max(routed, stretch.from());
        const size_t to = stretch.stretch.end != 0 ? std::min(limit, stretch.stretch.end + margin) : limit;
        if (from >= to)
            continue;
        if (!stretch.decoder)
            stretch.decoder = std::make_unique<StretchDecoder>(sampleRate, margin);
        stretch.decoder->add(delayed.data() + (from - delayedBase), to - from);
    }
    routed = std::max(routed, limit);
    while (!stretches.empty() && stretches.front().stretch.end != 0 &&
           routed >= stretches.front().stretch.end + margin) {
        endStretch(stretches.front());
        stretches.pop_front();
    }
    if (routed - delayedBase >= DROPPED_AT_ONCE) {
        delayed.erase(delayed.begin(), delayed.begin() + static_cast<std::ptrdiff_t>(routed - delayedBase));
        delayedBase = routed;
    }
}

void ChannelDecoder::endStretch(Routed &routed) {
    if (!routed.decoder)
        return;
    AssembledFrames frames = routed.decoder->finish();
    // With the decoder gone, framesTaken no longer counts it; its frames are added to taken below,
    // unless the stretch was too short.
    routed.decoder.reset();
    if (routed.tooShort)
        return;
    const double offset = static_cast<double>(routed.from()) / sampleRate;
    for (DecodedTapeSong &song : cutIntoSongs(frames, sampleRate, SONG_GAP_SECONDS)) {
        if (song.frames.empty())
            continue;
        song.startSeconds += offset;
        song.endSeconds += offset;
        for (TapeLoss &loss : song.losses)
            loss.seconds += offset;
        taken += song.framesRead + song.framesRepaired;
        songs.push_back(std::move(song));
    }
}

size_t ChannelDecoder::framesTaken() const {
    size_t frames = taken;
    for (const Routed &routed : stretches)
        if (routed.decoder)
            frames += routed.decoder->framesTaken();
    return frames;
}

std::vector<DecodedTapeSong> ChannelDecoder::finish() {
    if (!dcStarted)
        startWithOpening();
    // The last block is divided by what it holds: 120 samples in a block of 480 would otherwise
    // show half their level.
    if (blockFill > 0)
        changeStretches(finder.addBlock(std::sqrt(blockSquares / static_cast<double>(blockFill))));
    blockFill = 0;
    if (std::optional<SignalStretch> last = finder.finish(written))
        changeStretches({last, std::nullopt});
    route(written);
    // A stretch left by route is still open or has an end margin reaching past the last sample.
    for (Routed &routed : stretches) {
        if (routed.stretch.end == 0)
            routed.stretch.end = written;
        endStretch(routed);
    }
    stretches.clear();
    return std::move(songs);
}
