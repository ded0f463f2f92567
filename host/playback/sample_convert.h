// Conversion of interleaved PCM blocks between widths and channel counts.
#pragma once

#include "host/playback/chunk_list.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// Reads whole frames of `format` into 32-bit samples (full scale, left-justified), mapped to
// `channels` channels: mono is copied to every channel, extra channels are dropped, missing ones
// repeat the source's channels in turn.
void toInt32(const AudioFormat &format, const void *data, size_t bytes, int channels,
             std::vector<int32_t> &out);

// Writes 32-bit samples as `bitsPerSample` PCM (8-bit unsigned, wider signed little-endian).
void fromInt32(const int32_t *samples, size_t count, int bitsPerSample, std::vector<unsigned char> &out);

// Scales samples of the format in place by volume/255 (255 leaves them as they are).
void applyVolume(const AudioFormat &format, void *data, size_t bytes, int volume);
// The same from one buffer into another of at least bytes, in one pass over the samples.
void applyVolume(const AudioFormat &format, const void *from, void *to, size_t bytes, int volume);

} // namespace host
