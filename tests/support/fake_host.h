// The one fake host of the tests, fuzz targets and benchmarks: it answers the HostApi codes the
// runtime and the components use as the host in host/api does, keeps settings, private
// configuration, metadata, files, services, configuration items, message boxes, XML files and
// window entries in memory, and records every call it receives. Calls may come from several
// threads.
#pragma once

#include "runtime/hostapi.h"
#include "tests/support/fake_services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace support {

struct HostCall {
    int code = 0;
    const void *object = nullptr; // the factory, instance, item or handle passed
    std::string text;             // first text argument, when the operation has one
    int32_t number = 0;           // the operation's integer argument (handle, size, flag)
    GUID guid = INVALID_GUID;
};

struct PrefsPageCall {
    std::string id;
    std::string title;
    GUID page;
    GUID parent;
};

struct HostMessageBox {
    std::string text;
    std::string caption;
    int32_t flags = 0;
};

class FakeHost : public HostApi {
  public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // Installs this host as the runtime's api (and removes it again in the destructor).
    void install() { api = this; }
    // Offers `core` under the type `cadm`, as the real host offers its playback core.
    void offerCore() { addHostService(&coreFactory); }

    // Codes answered with 0 (the host does not know them); with answerNothing, every code.
    std::set<int> unanswered;
    bool answerNothing = false;
    // Sees every message while its arguments live, before the host answers it.
    std::function<void(int message, void *result, void **arguments, int argumentCount)> observer;

    std::vector<HostCall> calls;
    std::vector<HostCall> callsWithCode(int code) const;
    std::vector<int> codes() const;
    // Position of the first (last) call with the code, -1 when never sent.
    int firstIndexOf(int code) const;
    int lastIndexOf(int code) const;

    // Settings and private configuration, by name.
    std::map<std::string, std::string> settings;
    std::map<std::string, std::string> privateStrings;
    // Per-song metadata: (item, field) -> value; every setMetaData as (field, value).
    std::map<std::pair<std::string, std::string>, int32_t> metadata;
    std::vector<std::pair<std::string, int32_t>> metadataWrites;
    // Files the host can open (fileOpen), by path.
    std::map<std::string, std::string> files;
    int openFiles() const { return static_cast<int>(openHandles.size()); }
    // Host memory lent and not yet given back.
    int liveAllocations() const { return static_cast<int>(allocations.size()); }

    // Services the host offers itself (not owned), found by enumService and getServiceByGuid
    // before the registered ones.
    void addHostService(Dispatchable *factory) { hostFactories.push_back(factory); }
    std::vector<Dispatchable *> hostFactories;
    std::vector<Dispatchable *> registeredFactories; // registered and not deregistered
    std::vector<Dispatchable *> registered;          // every registerService, in order
    std::vector<Dispatchable *> deregistered;        // every deregisterService, in order
    // Instances handed out by factories and not yet released.
    std::map<Dispatchable *, Dispatchable *> instanceFactory;
    std::vector<Dispatchable *> claimed;

    // Configuration items found with getCfgItemByGuid: the host's own items with text values (made
    // on first use), items set for a GUID, items found by their getGuid answer (not owned), and
    // the registered ones.
    HostItem *item(const GUID &guid, bool create = true);
    void useItem(const GUID &guid, Dispatchable *item);
    std::vector<Dispatchable *> hostItems;
    std::vector<Dispatchable *> registeredItems; // registered and not deregistered
    std::vector<Dispatchable *> cfgItems;        // every registerCfgItem, in order

    std::vector<PrefsPageCall> prefsPages;
    std::vector<std::pair<std::string, std::string>> extensions; // pattern, description
    std::vector<std::string> xmlFiles;                           // every loadXmlFile path
    std::vector<std::string> windowEntries;                      // descriptions, by GUID
    std::vector<std::string> groupWindowEntries;                 // descriptions, by group
    std::vector<HostMessageBox> messageBoxes;
    int32_t messageBoxAnswer = 0; // 0: the box's default button
    Dispatchable *mainWindow = nullptr;

    int32_t nextHandle = 1;

    FakeCore core;
    FakeCoreFactory coreFactory{core};

  private:
    struct OpenFile {
        std::string content;
        size_t position = 0;
    };
    bool answer(int message, void *result, void **arguments, int argumentCount, HostCall &call);
    Dispatchable *findFactory(int32_t type, int32_t index);
    std::vector<Dispatchable *> allFactories() const;
    std::recursive_mutex lock;
    std::map<std::string, std::unique_ptr<HostItem>> ownItems; // by GUID text
    std::map<std::string, Dispatchable *> itemsByGuid;
    std::set<OpenFile *> openHandles;
    std::set<void *> allocations;
    HostApi *previousApi;
};

} // namespace support
