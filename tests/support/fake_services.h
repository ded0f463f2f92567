// Objects a fake host hands to the code under test: a host service factory, the playback core,
// the text service and host configuration items with text values.
#pragma once

#include "runtime/guid.h"
#include "runtime/host_codes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace support {

// A host service factory that is not built from the runtime: it answers type, GUID, name, instance
// (one per request, reported to the host with lockService as the runtime's factories do) and
// release.
class HostServiceFactory : public Dispatchable {
  public:
    using MakeInstance = Dispatchable *(*)(void *context);
    using DeleteInstance = void (*)(Dispatchable *instance, void *context);
    HostServiceFactory(int32_t type, const GUID &guid, MakeInstance make, DeleteInstance destroy,
                       void *context, const char *name = nullptr);
    // Tests own factories, of this class and of the ones built on it, through pointers to it.
    virtual ~HostServiceFactory() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::atomic<int> made{0};
    std::atomic<int> released{0};

  private:
    int32_t type;
    GUID guid;
    MakeInstance make;
    DeleteInstance destroy;
    void *context;
    const char *name;
};

// The host's playback core (service `cadm`): tokens, the playstring, the volume; it records the
// buttons, seeks and volumes it is told and every message with its integer arguments. Calls may
// come from several threads.
class FakeCore : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::mutex lock;
    std::set<int32_t> validTokens{0};
    bool everyTokenValid = false; // the converter's tokens come from a host the test does not run
    int32_t nextToken = 100;
    std::vector<int32_t> freedTokens;
    std::vector<std::pair<int, std::vector<int32_t>>> received; // message, integer arguments
    std::string playstring = "file:/music/song.pc";
    int32_t volume = 200;
    int32_t position = 1234;
    std::vector<int32_t> buttons;
    std::vector<int32_t> seeks;
    std::vector<int32_t> volumesSet;
};

// The factory of one core, offered by the host under the type `cadm`.
class FakeCoreFactory : public HostServiceFactory {
  public:
    explicit FakeCoreFactory(FakeCore &core);
};

// The host's text service: converts UTF-8 to `natv` by copying the bytes (no terminator).
class FakeTextService : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    int32_t supportedEncoding = fourcc("natv");
    int32_t convertResult = 0; // 0: the length; otherwise this value
    std::vector<int> messages;
};

// One host configuration item with text values (getData, setData); getData of an unknown name
// answers -1.
class HostItem : public Dispatchable {
  public:
    virtual ~HostItem() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::map<std::string, std::string> values;
    int setDataCalls = 0;
};

} // namespace support
