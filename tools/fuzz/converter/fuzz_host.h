// A small host for playing one song through the converter: settings in memory, a playback core
// that answers what the converter asks, a track info naming the song, and a chunk list that
// reads every sample of every block it is handed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/hostapi.h"

// A host configuration item with text values (getData, setData).
class FuzzHostItem final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::map<std::string, std::string> values;
};

// The playback core (service `cadm`): a valid token, the playstring, a volume; buttons and seeks
// are accepted.
class FuzzCore final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::string playstring;
    int32_t volume = 200;
};

class FuzzCoreFactory final : public Dispatchable {
  public:
    explicit FuzzCoreFactory(FuzzCore &core) : core(core) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    FuzzCore &core;
};

class FuzzHost final : public HostApi {
  public:
    FuzzHost();
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    std::map<std::string, std::string> settings;
    std::map<std::pair<std::string, std::string>, int32_t> metadata; // (item, field) -> value
    std::map<std::string, FuzzHostItem> items;                       // by GUID text
    FuzzCore core;
    FuzzCoreFactory coreFactory{core};
};

class FuzzTrackInfo final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::string path;
};

// Checks that every block lies inside memory the converter owns (AddressSanitizer's shadow) and
// reads its format.
class FuzzChunks final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    uint64_t checksum = 0;
    int blocks = 0;
};
