// The configuration items known to the host: its own and those the components register.
#pragma once

#include "runtime/dispatchable.h"

#include <mutex>
#include <string>
#include <vector>

namespace host {

class CfgRegistry {
  public:
    void addHostItem(Dispatchable *item);
    void registerItem(Dispatchable *item);
    void deregisterItem(Dispatchable *item);

    // Component items first (in registration order), then the host's; children are not included.
    std::vector<Dispatchable *> items() const;
    // Asks each item (and each child) for its GUID; nullptr when none matches.
    Dispatchable *findByGuid(const GUID &guid) const;
    // The first item, component items first, that has an attribute of this name.
    Dispatchable *findByAttribute(const std::string &attribute) const;

  private:
    mutable std::mutex lock;
    std::vector<Dispatchable *> componentItems;
    std::vector<Dispatchable *> hostItems;
};

// An item and its children, depth first.
std::vector<Dispatchable *> withChildren(Dispatchable *item);

} // namespace host
