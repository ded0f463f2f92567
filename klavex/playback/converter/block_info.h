// BlockInfo: the ordered (name, integer) list handed to the host with every audio block.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BlockInfo final : public Dispatchable {
  public:
    // Holds "srate", "bps" and "nch" of the converter's audio, in that order.
    static std::unique_ptr<BlockInfo> forConverterAudio(int32_t sampleRate = 48000);

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // Replaces the value of the entry whose name equals name without regard to case, else appends.
    void setInfo(const char *name, int32_t value);
    int32_t getInfo(const char *name) const;
    const char *enumName(int32_t index) const;
    int32_t enumValue(int32_t index) const;
    int32_t count() const { return static_cast<int32_t>(entries.size()); }

    virtual ~BlockInfo() = default;

  private:
    struct Entry {
        std::string name;
        int32_t value;
    };
    // Index of the entry with that name (without regard to case), -1 when none.
    int find(const char *name) const;

    std::vector<Entry> entries;
};
