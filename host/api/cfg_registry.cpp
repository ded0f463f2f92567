// Lookup of configuration items by GUID and by attribute name.
#include "host/api/cfg_registry.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <algorithm>

namespace host {

// Keeps two lists of item pointers, the host's own and those registered by components, under one
// mutex, and searches them by GUID or attribute. Both lookups start from the copy that items()
// makes and widen each entry with withChildren. The mutex is free again before the items are sent
// messages, so an item may call back into the registry while it answers. The lists hold plain
// pointers and never delete an item.
void CfgRegistry::addHostItem(Dispatchable *item) {
    std::lock_guard<std::mutex> guard(lock);
    hostItems.push_back(item);
}

void CfgRegistry::registerItem(Dispatchable *item) {
    if (item == nullptr)
        return;
    std::lock_guard<std::mutex> guard(lock);
    // A second registration of the same pointer changes nothing; the item keeps its first place in
    // the order.
    if (std::find(componentItems.begin(), componentItems.end(), item) == componentItems.end())
        componentItems.push_back(item);
}

void CfgRegistry::deregisterItem(Dispatchable *item) {
    std::lock_guard<std::mutex> guard(lock);
    // An item that was never registered leaves the list as it is.
    componentItems.erase(std::remove(componentItems.begin(), componentItems.end(), item),
                         componentItems.end());
}

std::vector<Dispatchable *> CfgRegistry::items() const {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Dispatchable *> all = componentItems;
    all.insert(all.end(), hostItems.begin(), hostItems.end());
    return all;
}

std::vector<Dispatchable *> withChildren(Dispatchable *item) {
    // The parent comes before its subtree: P with children A (which has A1) and B gives P, A, A1,
    // B.
    std::vector<Dispatchable *> result{item};
    int32_t children = dispatchCall<int32_t>(item, CfgItemCode::getNumChildren, 0);
    // A damaged child list must not make the walk endless.
    for (int32_t i = 0; i < children && i < 1000; i++) {
        Dispatchable *child = dispatchCall<Dispatchable *>(item, CfgItemCode::enumChild, nullptr, i);
        if (child != nullptr && child != item) {
            std::vector<Dispatchable *> below = withChildren(child);
            result.insert(result.end(), below.begin(), below.end());
        }
    }
    return result;
}

Dispatchable *CfgRegistry::findByGuid(const GUID &guid) const {
    // INVALID_GUID is also the default passed with getGuid below, so it cannot serve as a search
    // key.
    if (guid == INVALID_GUID)
        return nullptr;
    // With components A, B and host item H the copy is A, B, H; the rotation turns it into H, A,
    // B.
    std::vector<Dispatchable *> all = items();
    // The host's own items answer first, so a component cannot stand in for them.
    std::rotate(all.begin(), all.end() - static_cast<long>(std::min(all.size(), hostItems.size())),
                all.end());
    for (Dispatchable *item : all)
        for (Dispatchable *candidate : withChildren(item))
            if (dispatchCall<GUID>(candidate, CfgItemCode::getGuid, INVALID_GUID) == guid)
                return candidate;
    return nullptr;
}

Dispatchable *CfgRegistry::findByAttribute(const std::string &attribute) const {
    for (Dispatchable *item : items())
        for (Dispatchable *candidate : withChildren(item))
            if (dispatchCall<int32_t>(candidate, CfgItemCode::getAttributeType, 0, attribute.c_str()) != 0)
                return candidate;
    return nullptr;
}

} // namespace host
