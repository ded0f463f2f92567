// PCM sample conversion.
#include "host/playback/sample_convert.h"

#include <cstring>
#include <vector>

namespace host {

namespace {

// Puts a little-endian sample in the top bits of 32, so every width shares one scale. The shifts
// are done unsigned and only the result is cast, which keeps a set top bit from overflowing a
// signed shift.
int32_t readSample(const unsigned char *p, int bits) {
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned around 0x80; flipping the top bit makes them signed, so 0x80
        // gives 0 and 0xFF gives 0x7F000000.
        return static_cast<int32_t>(static_cast<uint32_t>(p[0] ^ 0x80) << 24);
    case 16:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0] | (p[1] << 8)) << 16);
    case 24:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) << 8);
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) |
                                    (static_cast<uint32_t>(p[3]) << 24));
    }
}

// Inverse of readSample: keeps the top bits and drops the rest without rounding, so 0x12345678 at
// 16 bits is stored as the bytes 34 12.
void writeSample(int32_t value, int bits, unsigned char *p) {
    uint32_t u = static_cast<uint32_t>(value);
    switch (bits) {
    case 8:
        p[0] = static_cast<unsigned char>((u >> 24) ^ 0x80);
        break;
    case 16:
        p[0] = static_cast<unsigned char>(u >> 16);
        p[1] = static_cast<unsigned char>(u >> 24);
        break;
    case 24:
        p[0] = static_cast<unsigned char>(u >> 8);
        p[1] = static_cast<unsigned char>(u >> 16);
        p[2] = static_cast<unsigned char>(u >> 24);
        break;
    default:
        std::memcpy(p, &u, 4);
        break;
    }
}

} // namespace

void toInt32(const AudioFormat &format, const void *data, size_t bytes, int channels,
             std::vector<int32_t> &out) {
    out.clear();
    int sampleBytes = (format.bitsPerSample + 7) / 8;
    size_t frameBytes = static_cast<size_t>(format.frameBytes());
    if (frameBytes == 0 || channels <= 0)
        return;
    // Bytes after the last whole frame are ignored.
    size_t frames = bytes / frameBytes;
    out.resize(frames * static_cast<size_t>(channels));
    const auto *in = static_cast<const unsigned char *>(data);
    for (size_t f = 0; f < frames; f++) {
        const unsigned char *frame = in + f * frameBytes;
        for (int c = 0; c < channels; c++) {
            // Stereo into four channels reads 0, 1, 0, 1; stereo into mono reads only channel 0.
            int source = c % format.channels;
            out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                readSample(frame + source * sampleBytes, format.bitsPerSample);
        }
    }
}

void fromInt32(const int32_t *samples, size_t count, int bitsPerSample, std::vector<unsigned char> &out) {
    size_t sampleBytes = static_cast<size_t>((bitsPerSample + 7) / 8);
    out.resize(count * sampleBytes);
    for (size_t i = 0; i < count; i++)
        writeSample(samples[i], bitsPerSample, out.data() + i * sampleBytes);
}

void applyVolume(const AudioFormat &format, void *data, size_t bytes, int volume) {
    applyVolume(format, data, data, bytes, volume);
}

void applyVolume(const AudioFormat &format, const void *from, void *to, size_t bytes, int volume) {
    int sampleBytes = (format.bitsPerSample + 7) / 8;
    if (volume >= 255 || sampleBytes == 0) {
        if (from != to)
            std::memmove(to, from, bytes);
        return;
    }
    // Clamping also keeps the volume within 0 to 254 here, so it can never equal the table's
    // initial -1 below.
    if (volume < 0)
        volume = 0;
    const auto *in = static_cast<const unsigned char *>(from);
    auto *out = static_cast<unsigned char *>(to);
    size_t count = bytes / static_cast<size_t>(sampleBytes);
    if (format.bitsPerSample == 16) {
        // Every 16-bit sample scaled at this volume, looked up instead of divided (the volume
        // rarely changes, and a render scales every sample of the tape signal).
        static thread_local std::vector<int16_t> scaledSamples;
        // The table and its volume belong to each thread, so no lock is needed; they must change
        // together.
        static thread_local int tableVolume = -1;
        if (tableVolume != volume) {
            scaledSamples.resize(65536);
            for (int sample = -32768; sample < 32768; sample++)
                scaledSamples[static_cast<size_t>(sample + 32768)] =
                    static_cast<int16_t>(sample * volume / 255);
            tableVolume = volume;
        }
        // Points at the entry for sample 0, so a signed sample is the index itself: -32768 reaches
        // the first entry.
        const int16_t *scaled = scaledSamples.data() + 32768;
        for (size_t i = 0; i < count; i++) {
            int16_t sample;
            // Copied through memcpy because the buffer need not be aligned for int16_t.
            std::memcpy(&sample, in + i * 2, 2);
            sample = scaled[sample];
            std::memcpy(out + i * 2, &sample, 2);
        }
        return;
    }
    if (from != to)
        std::memmove(to, from, bytes);
    for (size_t i = 0; i < count; i++) {
        unsigned char *at = out + i * static_cast<size_t>(sampleBytes);
        // The product needs 64 bits, since a full-scale sample times the volume overflows 32. At
        // volume 128 the 8-bit sample 0xC0 reads as 0x40000000, scales to 0x20202020 and is
        // written as 0xA0.
        int64_t scaled = static_cast<int64_t>(readSample(at, format.bitsPerSample)) * volume / 255;
        writeSample(static_cast<int32_t>(scaled), format.bitsPerSample, at);
    }
}

} // namespace host
