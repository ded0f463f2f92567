// Fuzzes the tape decoder over arbitrary recordings: the first byte picks the channel count and the
// sample rate, the rest are 16-bit samples, interleaved.
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    static const double RATES[4] = {8000, 22050, 44100, 48000};
    const size_t channelCount = 1 + (data[0] & 1);
    const double rate = RATES[(data[0] >> 1) & 3];
    const size_t length = (size - 1) / 2 / channelCount;
    std::vector<std::vector<float>> channels(channelCount, std::vector<float>(length));
    for (size_t i = 0; i < length; i++)
        for (size_t c = 0; c < channelCount; c++) {
            size_t at = 1 + 2 * (i * channelCount + c);
            auto sample = static_cast<int16_t>(data[at] | data[at + 1] << 8);
            channels[c][i] = sample / 32768.0f;
        }
    std::vector<const float *> pointers;
    for (const std::vector<float> &channel : channels)
        pointers.push_back(channel.data());
    volatile size_t sink = 0;
    TapeDecoding decoding =
        TapeDecoder().decode(pointers, length, rate, [&sink](int percent) { sink = sink + percent; });
    for (const DecodedTapeSong &song : decoding.songs)
        sink = sink + song.frames.size() + song.losses.size();
    return 0;
}
