// Factory registration and instance bookkeeping. Calls into factories are made without holding
// the lock, because a factory calls back into the host while it makes an instance.
#include "host/api/service_registry.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <algorithm>

namespace host {

// Keeps two tables under one lock: the registered factories, and the instances handed out with the
// factory and a count for each. Registering asks a factory for its type and GUID, which later
// searches compare without calling it again. Instances enter the second table when a factory
// announces them or when the host takes one, and leave it when releases bring the count to zero.
void ServiceRegistry::registerFactory(Dispatchable *factory) {
    if (factory == nullptr)
        return;
    int32_t type = dispatchCall<int32_t>(factory, ServiceFactoryCode::getServiceType, 0);
    GUID guid = dispatchCall<GUID>(factory, ServiceFactoryCode::getGuid, INVALID_GUID);
    std::lock_guard<std::mutex> guard(lock);
    // The check and the append share one lock, so two threads registering the same factory cannot
    // both add it.
    for (const Factory &entry : registered)
        if (entry.factory == factory)
            return;
    registered.push_back({factory, type, guid});
}

void ServiceRegistry::deregisterFactory(Dispatchable *factory) {
    std::lock_guard<std::mutex> guard(lock);
    // Instances already handed out stay in their table, and releasing one still calls this
    // factory, so it must remain callable until they are back.
    registered.erase(std::remove_if(registered.begin(), registered.end(),
                                    [&](const Factory &entry) { return entry.factory == factory; }),
                     registered.end());
}

Dispatchable *ServiceRegistry::enumerate(int32_t type, int32_t index) const {
    if (index < 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    for (const Factory &entry : registered)
        if (entry.type == type && index-- == 0)
            return entry.factory;
    return nullptr;
}

Dispatchable *ServiceRegistry::findByGuid(const GUID &guid) const {
    if (guid == INVALID_GUID)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    for (const Factory &entry : registered)
        if (entry.guid == guid)
            return entry.factory;
    return nullptr;
}

std::vector<ServiceRegistry::Factory> ServiceRegistry::factories() const {
    std::lock_guard<std::mutex> guard(lock);
    return registered;
}

void ServiceRegistry::lockInstance(Dispatchable *factory, Dispatchable *instance) {
    if (factory == nullptr || instance == nullptr)
        return;
    std::lock_guard<std::mutex> guard(lock);
    // A new entry starts with a count of zero, so the first announcement makes it 1 and a repeat
    // for the same instance makes it 2.
    Handed &entry = handed[instance];
    entry.factory = factory;
    entry.count++;
}

bool ServiceRegistry::claimInstance(Dispatchable *instance) {
    std::lock_guard<std::mutex> guard(lock);
    return handed.count(instance) > 0;
}

int32_t ServiceRegistry::releaseInstance(Dispatchable *instance) {
    Dispatchable *factory = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = handed.find(instance);
        if (found == handed.end())
            return 0;
        // The factory is copied out because the entry may be erased before the call below, which
        // runs after the lock is dropped.
        factory = found->second.factory;
        if (--found->second.count <= 0)
            handed.erase(found);
    }
    dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, 0, instance);
    return 1;
}

Dispatchable *ServiceRegistry::takeInstance(Dispatchable *factory) {
    Dispatchable *instance = dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr);
    if (instance == nullptr)
        return nullptr;
    {
        // A factory that did not announce the instance is still the one to give it back to.
        std::lock_guard<std::mutex> guard(lock);
        // A factory that announced the instance during the call has already counted it; adding it
        // again would need one release too many.
        if (handed.count(instance) == 0)
            handed[instance] = {factory, 1};
    }
    claimInstance(instance);
    return instance;
}

int ServiceRegistry::outstandingInstances() const {
    std::lock_guard<std::mutex> guard(lock);
    int total = 0;
    // Counts are summed, so one instance handed out twice counts as two.
    for (const auto &[instance, entry] : handed)
        total += entry.count;
    return total;
}

} // namespace host
