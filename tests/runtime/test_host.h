// A small host for tests: answers the HostApi codes the runtime uses, keeps settings, services,
// configuration items and files in memory, and records every call it receives.
#pragma once

#include "runtime/hostapi.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct HostCall {
    int code = 0;
    const void *object = nullptr; // the factory, instance, item or handle passed
    std::string text;             // first text argument, when the operation has one
    int32_t number = 0;           // the operation's integer argument (handle, size, flag)
    GUID guid = INVALID_GUID;
};

class TestHost : public HostApi {
  public:
    TestHost();
    ~TestHost();

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // Installs this host as the runtime's api (and removes it again in the destructor).
    void install() { api = this; }

    // Codes answered with 0 (the host does not know them).
    std::set<int> unanswered;
    std::vector<HostCall> calls;
    std::vector<HostCall> callsWithCode(int code) const;
    std::vector<int> codes() const;

    // Settings and private configuration, by name.
    std::map<std::string, std::string> settings;
    std::map<std::string, std::string> privateStrings;
    // Files the host can open (5500), by path.
    std::map<std::string, std::string> files;
    int openFiles() const { return static_cast<int>(openHandles.size()); }
    // Host memory lent and not yet given back.
    int liveAllocations() const { return static_cast<int>(allocations.size()); }

    // Services the host offers itself; the host does not own them.
    void addHostService(Dispatchable *factory) { hostFactories.push_back(factory); }
    std::vector<Dispatchable *> registeredFactories;
    // Host configuration items found with getCfgItemByGuid (not owned); registered items are searched too.
    std::vector<Dispatchable *> hostItems;
    std::vector<Dispatchable *> registeredItems;
    // Instances handed out by factories and not yet released.
    std::map<Dispatchable *, Dispatchable *> instanceFactory;
    std::vector<Dispatchable *> claimed;

    int32_t nextHandle = 1;

  private:
    struct OpenFile {
        std::string content;
        size_t position = 0;
    };
    Dispatchable *findFactory(int32_t type, int32_t index);
    std::vector<Dispatchable *> hostFactories;
    std::set<OpenFile *> openHandles;
    std::set<void *> allocations;
    HostApi *previousApi;
};

// A host service factory that is not built from the runtime: it answers type, GUID, instance
// (one per request) and release.
class HostServiceFactory : public Dispatchable {
  public:
    using MakeInstance = Dispatchable *(*)(void *context);
    using DeleteInstance = void (*)(Dispatchable *instance, void *context);
    HostServiceFactory(int32_t type, const GUID &guid, MakeInstance make, DeleteInstance destroy,
                       void *context);
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    int made = 0;
    int released = 0;

  private:
    int32_t type;
    GUID guid;
    MakeInstance make;
    DeleteInstance destroy;
    void *context;
};

// The host's text service: converts UTF-8 to `natv` by copying the bytes (no terminator).
class TestTextService : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    int32_t supportedEncoding = fourcc("natv");
    int32_t convertResult = 0; // 0: the length; otherwise this value
    std::vector<int> messages;
};

// The host's playback core: tokens and the per-token operations.
class TestCore : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::set<int32_t> validTokens{0};
    int32_t nextToken = 100;
    std::vector<int32_t> freedTokens;
    std::vector<std::pair<int, std::vector<int32_t>>> received; // message, integer arguments
    std::string playstring = "file:/music/song.pc";
};
