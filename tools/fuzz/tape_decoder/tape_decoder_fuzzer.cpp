// Fuzzes the tape decoder over arbitrary recordings: the first byte picks the channel count and the
// sample rate, the rest are 16-bit samples, interleaved. Only the first MAX_SECONDS of each channel
// are decoded, a little more than the shortest signal stretch the decoder reads, so that no input
// costs more than a short recording; most seeds are such recordings at the lower rates.
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
constexpr double MAX_SECONDS = 0.35;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    static const double RATES[4] = {8000, 22050, 44100, 48000};
    const size_t channelCount = 1 + (data[0] & 1);
    const double rate = RATES[(data[0] >> 1) & 3];
    const size_t length = std::min((size - 1) / 2 / channelCount, static_cast<size_t>(rate * MAX_SECONDS));
    std::vector<std::vector<float>> channels(channelCount, std::vector<float>(length));
    std::vector<const float *> pointers;
    for (size_t c = 0; c < channelCount; c++) {
        float *samples = channels[c].data();
        const uint8_t *bytes = data + 1 + 2 * c;
        for (size_t i = 0; i < length; i++, bytes += 2 * channelCount)
            samples[i] = static_cast<int16_t>(bytes[0] | bytes[1] << 8) / 32768.0f;
        pointers.push_back(samples);
    }
    volatile size_t sink = 0;
    TapeDecoding decoding = TapeDecoder().decode(pointers, length, rate, [&sink](int percent) {
        sink = sink + percent;
        return true;
    });
    for (const DecodedTapeSong &song : decoding.songs)
        sink = sink + song.frames.size() + song.losses.size();
    return 0;
}
