#include "klavex/playback/tapedecoder/channel_decoder.h"

#include "klavex/playback/tapedecoder/song_cutter.h"

#include <cmath>

namespace {

constexpr double LEVEL_BLOCK_SECONDS = 0.01;
constexpr double SHORTEST_STRETCH_SECONDS = 0.25;
constexpr double STRETCH_MARGIN_SECONDS = 0.005;
// Blocks the stretch finder may take to decide where a stretch begins, past the gap.
constexpr size_t DECIDING_BLOCKS = 12;

size_t gapBlocks() {
    return static_cast<size_t>(SONG_GAP_SECONDS / LEVEL_BLOCK_SECONDS);
}

} // namespace

size_t ChannelDecoder::Routed::from() const {
    return stretch.begin;
}

ChannelDecoder::ChannelDecoder(double sampleRate)
    : sampleRate(sampleRate), dc(sampleRate),
      blockLength(std::max<size_t>(1, static_cast<size_t>(sampleRate * LEVEL_BLOCK_SECONDS))),
      finder(blockLength, gapBlocks(), 1 / LEVEL_BLOCK_SECONDS),
      margin(static_cast<size_t>(sampleRate * STRETCH_MARGIN_SECONDS)),
      delay((gapBlocks() + DECIDING_BLOCKS) * blockLength + 2 * margin), ring(delay) {
    opening.reserve(DcRemover::openingLength(sampleRate));
}

void ChannelDecoder::add(const float *samples, size_t stride, size_t count) {
    for (size_t i = 0; i < count; i++) {
        float sample = samples[i * stride];
        if (dcStarted) {
            condition(dc.filter(sample));
            continue;
        }
        opening.push_back(sample);
        if (opening.size() >= DcRemover::openingLength(sampleRate)) {
            dcStarted = true;
            dc.start(opening.data(), opening.size());
            for (float early : opening)
                condition(dc.filter(early));
            opening = {};
        }
    }
}

void ChannelDecoder::condition(float sample) {
    blockSquares += double(sample) * sample;
    if (++blockFill == blockLength) {
        changeStretches(finder.addBlock(std::sqrt(blockSquares / static_cast<double>(blockLength))));
        blockFill = 0;
        blockSquares = 0;
    }
    float &slot = ring[written % delay];
    if (written >= delay)
        route(written - delay, slot);
    slot = sample;
    written++;
}

void ChannelDecoder::changeStretches(const StretchFinder::Change &change) {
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

// Sample index goes to every stretch it belongs to; a stretch whose last sample has passed is
// decoded to its end.
void ChannelDecoder::route(size_t index, float sample) {
    for (Routed &routed : stretches) {
        if (index < routed.from())
            break;
        if (routed.stretch.end != 0 && index >= routed.stretch.end + margin)
            continue;
        if (!routed.decoder)
            routed.decoder = std::make_unique<StretchDecoder>(sampleRate, margin);
        routed.decoder->add(sample);
    }
    while (!stretches.empty() && stretches.front().stretch.end != 0 &&
           index + 1 >= stretches.front().stretch.end + margin) {
        endStretch(stretches.front());
        stretches.pop_front();
    }
}

void ChannelDecoder::endStretch(Routed &routed) {
    if (!routed.decoder)
        return;
    AssembledFrames frames = routed.decoder->finish();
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
    if (!dcStarted) {
        dcStarted = true;
        dc.start(opening.data(), opening.size());
        for (float early : opening)
            condition(dc.filter(early));
        opening = {};
    }
    if (blockFill > 0)
        changeStretches(finder.addBlock(std::sqrt(blockSquares / static_cast<double>(blockFill))));
    if (std::optional<SignalStretch> last = finder.finish(written))
        changeStretches({last, std::nullopt});
    for (size_t index = written > delay ? written - delay : 0; index < written; index++)
        route(index, ring[index % delay]);
    for (Routed &routed : stretches) {
        if (routed.stretch.end == 0)
            routed.stretch.end = written;
        endStretch(routed);
    }
    stretches.clear();
    return std::move(songs);
}
