// A small host for the player component's tests: it answers the HostApi codes the component
// uses, keeps settings in memory and records what it was sent.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/hostapi.h"

// A converter factory of the host, answering only its service name (or nothing, for NULL).
class NamedFactory final : public Dispatchable {
  public:
    explicit NamedFactory(const char *name) : name(name) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

  private:
    const char *name;
};

// One host configuration item with text attributes, answering 810 and 820.
class HostItem final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    std::map<std::string, std::string> values;
    int setDataCalls = 0;
};

struct PrefsPageCall {
    std::string id;
    std::string title;
    GUID page;
    GUID parent;
};

class RecordingHost final : public HostApi {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // Every message code received, in order.
    std::vector<int> codes;
    // Factories in the order of registerService and deregisterService.
    std::vector<Dispatchable *> registered;
    std::vector<Dispatchable *> deregistered;
    std::vector<Dispatchable *> cfgItems;
    std::vector<PrefsPageCall> prefsPages;
    std::vector<std::pair<std::string, std::string>> extensions;
    std::vector<std::string> xmlFiles;
    std::vector<std::string> windowEntries;
    // Stored settings by name.
    std::map<std::string, std::string> settings;
    // What enumService(conv, n) yields.
    std::vector<Dispatchable *> converters;
    // The playlist item {45F3F7C1-...}, or NULL when the host has none.
    HostItem *playlistItem = nullptr;

    // Position of the first occurrence of code in codes, -1 when never sent.
    int firstIndexOf(int code) const;
    int lastIndexOf(int code) const;
};
