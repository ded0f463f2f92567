#include "klavex/playback/tapedecoder/stretch_decoder.h"

namespace {

// Noise far above the signal is cut before the bit period is measured, and above the measured
// band before the bits are read.
constexpr double MEASURING_CUTOFF_HERTZ = 7000;
constexpr double BAND_PER_BIT_RATE = 1.4;
constexpr size_t PENDING_SAMPLES = 4096;

} // namespace

StretchDecoder::StretchDecoder(double sampleRate, size_t margin) : sampleRate(sampleRate), margin(margin) {
    measuring.reserve(static_cast<size_t>(sampleRate * MEASURED_SECONDS));
    pending.reserve(PENDING_SAMPLES);
}

void StretchDecoder::add(float sample) {
    if (!measured) {
        measuring.push_back(sample);
        if (static_cast<double>(measuring.size()) >= sampleRate * MEASURED_SECONDS)
            measure();
        return;
    }
    if (!reader)
        return;
    pending.push_back(band->filter(sample));
    if (pending.size() >= PENDING_SAMPLES) {
        reader->add(pending.data(), pending.size());
        pending.clear();
    }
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
    for (size_t i = 0; i < margin; i++)
        pending.push_back(band->filter(0.0f));
    reader->add(pending.data(), pending.size());
    pending.clear();
    double end = reader->finish();
    return assembler.finish(end);
}
