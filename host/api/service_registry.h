// The registered service factories and the instances handed out by them.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace host {

class ServiceRegistry {
  public:
    struct Factory {
        Dispatchable *factory;
        int32_t type;
        GUID guid;
    };

    // Adds a factory (its type and GUID are asked once, here); a factory already present is kept once.
    void registerFactory(Dispatchable *factory);
    void deregisterFactory(Dispatchable *factory);

    // The index-th factory of that type, in registration order; nullptr past the end.
    Dispatchable *enumerate(int32_t type, int32_t index) const;
    Dispatchable *findByGuid(const GUID &guid) const;
    std::vector<Factory> factories() const;

    // A factory made an instance (host operation 404).
    void lockInstance(Dispatchable *factory, Dispatchable *instance);
    // A client reports an instance it took (409); false when no factory is known for it.
    bool claimInstance(Dispatchable *instance);
    // Gives an instance back to its factory (405); 0 when no factory is known for it.
    int32_t releaseInstance(Dispatchable *instance);

    // Takes an instance from the factory on the host's own behalf (message 300, then a claim).
    Dispatchable *takeInstance(Dispatchable *factory);

    // Instances handed out and not yet given back.
    int outstandingInstances() const;

  private:
    struct Handed {
        Dispatchable *factory;
        int count;
    };
    mutable std::mutex lock;
    std::vector<Factory> registered;
    std::map<Dispatchable *, Handed> handed;
};

} // namespace host
