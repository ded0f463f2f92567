/*
 * Feeds blocks of samples to one ChannelDecoder per channel, narrows them to one channel once the
 * opening is in, and at the end answers the songs of the channel with the most usable frames.
 * TapeDecoder::decode drives the same stream from samples already in memory. A decoder's index is
 * its channel number, so dropped ones stay as null entries.
 */
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include "klavex/playback/tapedecoder/channel_decoder.h"

#include <algorithm>

namespace {

constexpr size_t BLOCK_FRAMES = 65536;

} // namespace

TapeStream::TapeStream(size_t channelCount, double sampleRate) : sampleRate(sampleRate) {
    // Written as a negation so that a NaN rate is refused too; without decoders, finish() answers
    // no songs and channel -1.
    if (!(sampleRate >= ChannelDecoder::LOWEST_RATE))
        channelCount = 0;
    for (size_t c = 0; c < channelCount; c++)
        decoders.push_back(std::make_unique<ChannelDecoder>(sampleRate));
}

// Defined here because deleting a ChannelDecoder needs its full type, which the header only
// declares.
TapeStream::~TapeStream() = default;

void TapeStream::add(const float *const *channels, size_t stride, size_t frames) {
    for (size_t c = 0; c < decoders.size(); c++)
        if (decoders[c])
            decoders[c]->add(channels[c], stride, frames);
    seen += frames;
    // At 44100 Hz the opening is 441000 samples, so blocks of 65536 bring the first choice after
    // the seventh.
    if (static_cast<double>(seen) >= OPENING_SECONDS * sampleRate)
        choose(false);
}

void TapeStream::choose(bool last) {
    size_t alive = 0, best = 0, mostFrames = 0;
    for (size_t c = 0; c < decoders.size(); c++) {
        if (!decoders[c])
            continue;
        alive++;
        size_t frames = decoders[c]->framesTaken();
        if (frames > mostFrames) {
            mostFrames = frames;
            best = c;
        }
    }
    // While no channel has given a frame all are kept, and the next add() tries again.
    if (alive <= 1 || (mostFrames == 0 && !last))
        return;
    for (size_t c = 0; c < decoders.size(); c++)
        if (c != best)
            decoders[c].reset();
}

TapeDecoding TapeStream::finish() {
    TapeDecoding decoding;
    std::vector<std::vector<DecodedTapeSong>> songs(decoders.size());
    for (size_t c = 0; c < decoders.size(); c++)
        if (decoders[c])
            songs[c] = decoders[c]->finish();
    size_t mostFrames = 0;
    for (size_t c = 0; c < songs.size(); c++) {
        size_t frames = 0;
        for (const DecodedTapeSong &song : songs[c])
            frames += song.framesRead + song.framesRepaired;
        // Lost frames do not count, and a tie keeps the lower channel.
        if (frames > mostFrames) {
            mostFrames = frames;
            decoding.channel = static_cast<int>(c);
        }
    }
    if (decoding.channel >= 0)
        decoding.songs = std::move(songs[static_cast<size_t>(decoding.channel)]);
    decoders.clear();
    return decoding;
}

TapeDecoding TapeDecoder::decode(const std::vector<const float *> &channels, size_t length, double sampleRate,
                                 const Progress &progress) const {
    TapeStream stream(channels.size(), sampleRate);
    std::vector<const float *> block(channels.size());
    for (size_t done = 0; done < length;) {
        size_t frames = std::min(BLOCK_FRAMES, length - done);
        for (size_t c = 0; c < channels.size(); c++)
            block[c] = channels[c] + done;
        stream.add(block.data(), 1, frames);
        done += frames;
        // Also asked after the last block, at 100 percent; a false answer there still discards
        // everything decoded.
        if (progress && !progress(static_cast<int>(done * 100 / length)))
            return {};
    }
    return stream.finish();
}
