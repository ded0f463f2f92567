#include "klavex/playback/tapedecoder/stretch_decoder.h"

#include <algorithm>

namespace {

// Noise far above the signal is cut before the bit period is measured, and above the measured
// band before the bits are read.
constexpr double MEASURING_CUTOFF_HERTZ = 7000;
constexpr double BAND_PER_BIT_RATE = 1.4;

} // namespace

StretchDecoder::StretchDecoder(double sampleRate, size_t margin) : sampleRate(sampleRate), margin(margin) {
    measuring.reserve(static_cast<size_t>(sampleRate * MEASURED_SECONDS));
}

void StretchDecoder::add(const float *samples, size_t count) {
    if (!measured) {
        const auto wanted = static_cast<size_t>(sampleRate * MEASURED_SECONDS);
        const size_t taken = std::min(count, wanted > measuring.size() ? wanted - measuring.size() : 0);
        measuring.insert(measuring.end(), samples, samples + taken);
        samples += taken;
        count -= taken;
        if (measuring.size() < wanted)
            return;
        measure();
    }
    if (!reader || count == 0)
        return;
    pending.resize(count);
    for (size_t i = 0; i < count; i++)
        pending[i] = band->filter(samples[i]);
    reader->add(pending.data(), count);
}

// The period from the first seconds, then those seconds read again in the song's band (the filter
// starting from rest at the stretch).
void StretchDecoder::measure() {
    measured = true;
    std::vector<float> filtered = measuring;
    LowPassFilter noise(MEASURING_CUTOFF_HERTZ, sampleRate);
    for (float &sample : filtered)
        sample = noise.filter(sample);
    const double period = measureBitPeriod(filtered, sampleRate);
    if (period > 0) {
        band.emplace(BAND_PER_BIT_RATE * sampleRate / period, sampleRate);
        reader = std::make_unique<BitReader>(period, [this](const TapeBit &bit) { assembler.add(bit); });
        for (float &sample : measuring)
            sample = band->filter(sample);
        reader->add(measuring.data(), measuring.size());
    }
    measuring = {};
}

AssembledFrames StretchDecoder::finish() {
    if (!measured)
        measure();
    if (!reader)
        return {};
    // Silence after the end of the stretch, for the filter's delay.
    pending.resize(margin);
    for (float &sample : pending)
        sample = band->filter(0.0f);
    reader->add(pending.data(), pending.size());
    double end = reader->finish();
    return assembler.finish(end);
}
