// The chunk list a converter fills in processData: audio blocks with their BlockInfo.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct AudioFormat {
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;

    int frameBytes() const { return channels * ((bitsPerSample + 7) / 8); }
    bool valid() const;
    bool operator==(const AudioFormat &other) const = default;
};

std::string describe(const AudioFormat &format);

// One chunk as added; the data stays the converter's and is valid until its next processData.
struct Chunk {
    std::string type;
    const void *data;
    int32_t size;
    AudioFormat format;
};

class ChunkList : public Dispatchable {
  public:
    virtual ~ChunkList() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    const std::vector<Chunk> &chunks() const { return added; }
    void clear() { added.clear(); }

    // The volume a converter may take to scale its samples itself (ChunkListCode::takeVolume):
    // the value of volume when it asks. The list forgets whether it was taken.
    void offerVolume(const std::atomic<int> &volume) {
        offeredVolume = &volume;
        taken = false;
    }
    // Whether the converter took the offered volume: its chunks already carry it.
    bool volumeTaken() const { return taken; }

  private:
    std::vector<Chunk> added;
    const std::atomic<int> *offeredVolume = nullptr;
    bool taken = false;
};

} // namespace host
