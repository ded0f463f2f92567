// The test converter: plays a ".sine" text file (key=value lines) as a sine tone.
#pragma once

#include "runtime/dispatchable.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

// The block description handed with every block: srate, bps, nch by name.
class TestBlockInfo : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    int32_t srate = 0, bps = 0, nch = 0;
    virtual ~TestBlockInfo() = default;
};

class SineConverter : public Dispatchable {
  public:
    SineConverter();
    virtual ~SineConverter() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    class Callback : public Dispatchable {
      public:
        explicit Callback(SineConverter &owner) : owner(owner) {}
        virtual ~Callback() = default;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override;

      private:
        SineConverter &owner;
    };

    bool open(const std::string &path);
    int32_t processData(Dispatchable *chunkList);
    int value(const char *key, int fallback) const;

    Callback callback;
    std::map<std::string, std::string> song;
    bool opened = false;
    int64_t frame = 0, totalFrames = 0;
    int srate = 0, bps = 0, nch = 0, blockFrames = 0;
    double frequency = 0;
    bool seekSent = false, buttonSent = false, volumeLogged = false;
    std::atomic<int32_t> pendingSeekMs{-1};
    std::string block;
    TestBlockInfo info;
};

// Reads a ".sine" file's key=value lines; false when the file is not one.
bool readSineFile(const std::string &path, std::map<std::string, std::string> &values);
