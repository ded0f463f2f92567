#include "klavex/playback/tapedecoder/tape_decoder.h"

#include "klavex/playback/tapedecoder/bit_reader.h"
#include "klavex/playback/tapedecoder/frame_assembler.h"
#include "klavex/playback/tapedecoder/signal_conditioning.h"

#include <algorithm>
#include <cmath>

namespace {

// Noise far above the signal is cut before the bit period is measured, and above the measured
// band before the bits are read.
constexpr double MEASURING_CUTOFF_HERTZ = 7000;
constexpr double BAND_PER_BIT_RATE = 1.4;
constexpr double STRETCH_MARGIN_SECONDS = 0.005;

} // namespace

int TapeDecoder::signalChannel(const std::vector<std::vector<float>> &openings,
                               const std::vector<LevelMeter> &levels, double sampleRate) const {
    int channel = -1;
    size_t mostFrames = 0;
    std::vector<float> opening;
    for (size_t c = 0; c < openings.size(); c++) {
        opening = openings[c];
        size_t frames = 0;
        for (const DecodedTapeSong &song : decodeChannel(opening, sampleRate).songs)
            frames += song.framesRead + song.framesRepaired;
        if (frames > mostFrames) {
            mostFrames = frames;
            channel = static_cast<int>(c);
        }
    }
    if (channel >= 0)
        return channel;
    double loudest = 0;
    for (size_t c = 0; c < levels.size(); c++) {
        double level = levels[c].rootMeanSquare();
        if (level > loudest) {
            loudest = level;
            channel = static_cast<int>(c);
        }
    }
    return channel;
}

TapeDecoding TapeDecoder::decode(const std::vector<const float *> &channels, size_t length, double sampleRate,
                                 const Progress &progress) const {
    std::vector<LevelMeter> levels(channels.size());
    std::vector<std::vector<float>> openings(channels.size());
    const size_t openingLength =
        std::min(length, static_cast<size_t>(OPENING_SECONDS * std::max(0.0, sampleRate)));
    for (size_t c = 0; c < channels.size(); c++) {
        for (size_t i = 0; i < length; i++)
            levels[c].add(channels[c][i]);
        openings[c].assign(channels[c], channels[c] + openingLength);
    }
    int channel = signalChannel(openings, levels, sampleRate);
    if (channel < 0)
        return {};
    std::vector<float> samples(channels[static_cast<size_t>(channel)],
                               channels[static_cast<size_t>(channel)] + length);
    TapeDecoding decoding = decodeChannel(samples, sampleRate, progress);
    decoding.channel = channel;
    return decoding;
}

TapeDecoding TapeDecoder::decodeChannel(std::vector<float> &samples, double sampleRate,
                                        const Progress &progress) const {
    TapeDecoding decoding;
    const size_t length = samples.size();
    if (length == 0 || !(sampleRate >= 8000))
        return decoding;
    decoding.channel = 0;
    auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    removeDc(samples, sampleRate);
    std::vector<SignalStretch> stretches = findSignalStretches(samples, sampleRate, SONG_GAP_SECONDS);
    report(5);

    std::vector<float> measuring;
    const auto margin = static_cast<size_t>(sampleRate * STRETCH_MARGIN_SECONDS);
    for (size_t s = 0; s < stretches.size(); s++) {
        // A little of the silence around, for the filters' delay.
        const SignalStretch stretch{stretches[s].begin > margin ? stretches[s].begin - margin : 0,
                                    std::min(length, stretches[s].end + margin)};
        measuring.assign(samples.begin() + static_cast<std::ptrdiff_t>(stretch.begin),
                         samples.begin() + static_cast<std::ptrdiff_t>(stretch.end));
        lowPass(measuring, MEASURING_CUTOFF_HERTZ, sampleRate);
        double period = measureBitPeriod(measuring, {0, measuring.size()}, sampleRate);
        if (period <= 0)
            continue;
        // The band of this song, read from the stretch alone (a copy, so that the filter starts
        // from rest at the stretch).
        measuring.assign(samples.begin() + static_cast<std::ptrdiff_t>(stretch.begin),
                         samples.begin() + static_cast<std::ptrdiff_t>(stretch.end));
        // Silence after the end of the recording, for the filter's delay.
        measuring.resize(measuring.size() + margin, 0.0f);
        lowPass(measuring, BAND_PER_BIT_RATE * sampleRate / period, sampleRate);
        TapeBits bits = readTapeBits(measuring, {0, measuring.size()}, period);
        DecodedTapeSong song = assembleFrames(bits, sampleRate);
        if (!song.frames.empty()) {
            const double offset = static_cast<double>(stretch.begin) / sampleRate;
            song.startSeconds += offset;
            song.endSeconds += offset;
            for (TapeLoss &loss : song.losses)
                loss.seconds += offset;
            decoding.songs.push_back(std::move(song));
        }
        report(5 + static_cast<int>(95 * (s + 1) / stretches.size()));
    }
    report(100);
    return decoding;
}
