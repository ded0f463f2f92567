// Pieces for fake converters that the host's playback core plays: the block information of
// their audio, and a factory that hands out one converter object.
#pragma once

#include "runtime/dispatchable.h"

#include <atomic>
#include <cstdint>

namespace support {

// The BlockInfo of audio blocks: sample rate, bits per sample and channels.
class BlockFormat : public Dispatchable {
  public:
    BlockFormat(int32_t sampleRate, int32_t bits, int32_t channels)
        : sampleRate(sampleRate), bits(bits), channels(channels) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    int32_t sampleRate, bits, channels;
};

// A converter factory that hands out the same converter on every request and counts the ones
// given out and not yet given back.
class SingleConverterFactory : public Dispatchable {
  public:
    explicit SingleConverterFactory(Dispatchable &converter) : converter(converter) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::atomic<int> handedOut{0};

  private:
    Dispatchable &converter;
};

} // namespace support
