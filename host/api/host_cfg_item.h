// One of the host's own configuration items: attributes with types and defaults whose values
// live in the settings store under their names, like every component setting.
#pragma once

#include "host/store/settings_store.h"
#include "runtime/dispatchable.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

struct HostAttribute {
    std::string name;
    int32_t type;
    std::string defaultValue;
};

class HostCfgItem : public Dispatchable {
  public:
    HostCfgItem(std::string name, GUID guid, std::vector<HostAttribute> attributes, SettingsStore &store);
    virtual ~HostCfgItem() = default;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // The stored value or the default; empty when there is no such attribute.
    std::string value(const std::string &attribute) const;
    int integerValue(const std::string &attribute) const;

    const std::string &name() const { return itemName; }
    const GUID &guid() const { return itemGuid; }

  private:
    const HostAttribute *find(const char *attribute) const;

    std::string itemName;
    GUID itemGuid;
    std::vector<HostAttribute> attributes;
    SettingsStore &store;
};

// The host's items: playlist options, fading, crossfading, output and tooltips.
std::vector<std::unique_ptr<HostCfgItem>> makeHostCfgItems(SettingsStore &store);

} // namespace host
