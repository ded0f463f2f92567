// What the host hands a converter for each processData call: the track information of the song
// and a chunk list that takes the audio blocks.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A track info naming the song (its plain path) and its title; it keeps the length it is told.
class FakeTrackInfo : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::string path;
    std::string title = "Test Song";
    int32_t lengthMs = -1; // set by the song information
};

struct RecordedBlock {
    std::string type;
    std::vector<int16_t> samples; // interleaved left, right
    int32_t rate = 0, bits = 0, channels = 0;
    int sampleFrames() const { return static_cast<int>(samples.size() / 2); }
};

// Keeps every block with the format its BlockInfo gives; with keepBlocks false it only counts
// them, for runs that measure the converter alone.
class RecordingChunks : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::vector<RecordedBlock> blocks;
    bool keepBlocks = true;
    int64_t blockCount = 0;
};

} // namespace support
