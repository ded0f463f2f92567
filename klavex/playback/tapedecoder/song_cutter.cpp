#include "klavex/playback/tapedecoder/song_cutter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr size_t RATE_STRETCH_FRAMES = 16;

bool isBlank(const PianocorderFrame &frame) {
    static const PianocorderFrame blank = PianocorderFrame::blank();
    return std::memcmp(frame.bytes, blank.bytes, PianocorderFrame::SIZE) == 0;
}

// True when a frame of [from, to) holds a key down: what makes a stretch a song of its own rather
// than the display's messages before or after one.
bool playsKeys(const AssembledFrames &all, size_t from, size_t to) {
    for (size_t i = from; i < to; i++)
        for (int note = PianocorderFrame::LOWEST_NOTE; note <= PianocorderFrame::HIGHEST_NOTE; note++)
            if (all.frames[i].bit(PianocorderFrame::keyBit(note)))
                return true;
    return false;
}

// The song of frames [from, to): counts, losses, times and rates from the positions of the frames
// that were read.
DecodedTapeSong songOf(const AssembledFrames &all, size_t from, size_t to, double sampleRate) {
    DecodedTapeSong song;
    song.frames.assign(all.frames.begin() + static_cast<std::ptrdiff_t>(from),
                       all.frames.begin() + static_cast<std::ptrdiff_t>(to));
    for (size_t i = from; i < to; i++)
        (all.kinds[i] == AssembledFrames::read       ? song.framesRead
         : all.kinds[i] == AssembledFrames::repaired ? song.framesRepaired
                                                     : song.framesLost)++;
    for (const TapeLoss &loss : all.losses)
        if (loss.firstFrame >= from && loss.firstFrame < to)
            song.losses.push_back({loss.firstFrame - from, std::min(loss.frameCount, to - loss.firstFrame),
                                   loss.seconds / sampleRate});
    // Position of frame i, the one after the last counting as the stretch's end.
    auto position = [&](size_t i) { return i < all.starts.size() ? all.starts[i] : all.end; };
    size_t first = from, last = to;
    while (first < to && position(first) < 0)
        first++;
    while (last > first && position(last) < 0)
        last--;
    if (first >= last)
        return song;
    const double span = position(last) - position(first);
    song.startSeconds = position(first) / sampleRate;
    song.endSeconds = position(last) / sampleRate;
    if (span > 0)
        song.meanRate = static_cast<double>((last - first) * PianocorderFrame::BIT_COUNT) * sampleRate / span;
    song.lowestRate = song.highestRate = song.meanRate;
    bool firstStretch = true;
    for (size_t i = from; i + RATE_STRETCH_FRAMES < to; i += RATE_STRETCH_FRAMES) {
        double begin = position(i), end = position(i + RATE_STRETCH_FRAMES);
        if (begin < 0 || end <= begin)
            continue;
        double rate = RATE_STRETCH_FRAMES * PianocorderFrame::BIT_COUNT * sampleRate / (end - begin);
        song.lowestRate = firstStretch ? rate : std::min(song.lowestRate, rate);
        song.highestRate = firstStretch ? rate : std::max(song.highestRate, rate);
        firstStretch = false;
    }
    return song;
}

} // namespace

std::vector<DecodedTapeSong> cutIntoSongs(const AssembledFrames &frames, double sampleRate,
                                          double gapSeconds) {
    std::vector<DecodedTapeSong> songs;
    const size_t count = frames.frames.size();
    if (count == 0)
        return songs;
    const DecodedTapeSong whole = songOf(frames, 0, count, sampleRate);
    const double frameSeconds = whole.meanRate > 0 ? PianocorderFrame::BIT_COUNT / whole.meanRate : 0;
    std::vector<size_t> cuts;
    if (frameSeconds > 0) {
        // Runs of blank frames (lost frames may lie among them) holding a gap of frames read blank.
        bool seenSong = false;
        size_t runStart = 0, readBlank = 0;
        for (size_t i = 0; i <= count; i++) {
            bool blank = i < count && isBlank(frames.frames[i]);
            if (blank) {
                if (readBlank == 0 && (i == 0 || !isBlank(frames.frames[i - 1])))
                    runStart = i;
                if (frames.kinds[i] == AssembledFrames::read)
                    readBlank++;
                continue;
            }
            bool longEnough = static_cast<double>(readBlank) * frameSeconds >= gapSeconds;
            if (i < count && seenSong && longEnough)
                cuts.push_back(runStart + (i - runStart) / 2);
            readBlank = 0;
            if (i < count)
                seenSong = true;
        }
    }
    // A stretch that plays no key (the display's messages in the pause after a song) is no song of
    // its own: it stays with the song before it, or with the first song when it comes first.
    std::vector<size_t> songCuts;
    bool keysSeen = !cuts.empty() && playsKeys(frames, 0, cuts.front());
    for (size_t k = 0; k < cuts.size(); k++) {
        bool keysAfter = playsKeys(frames, cuts[k], k + 1 < cuts.size() ? cuts[k + 1] : count);
        if (keysSeen && keysAfter)
            songCuts.push_back(cuts[k]);
        keysSeen = keysSeen || keysAfter;
    }
    cuts = std::move(songCuts);
    if (cuts.empty()) {
        songs.push_back(whole);
        return songs;
    }
    size_t from = 0;
    for (size_t cut : cuts) {
        songs.push_back(songOf(frames, from, cut, sampleRate));
        from = cut;
    }
    songs.push_back(songOf(frames, from, count, sampleRate));
    return songs;
}
