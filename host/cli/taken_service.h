// The first service of a type that the loaded components offer, taken from its factory for the
// life of this object and given back at its end.
#pragma once

#include "host/api/service_registry.h"

namespace host {

class TakenService {
  public:
    TakenService(ServiceRegistry &services, int32_t type) : services(services) {
        Dispatchable *factory = services.enumerate(type, 0);
        if (factory != nullptr)
            instance = services.takeInstance(factory);
    }
    ~TakenService() {
        if (instance != nullptr)
            services.releaseInstance(instance);
    }
    TakenService(const TakenService &) = delete;
    TakenService &operator=(const TakenService &) = delete;

    // Null when no component offers the type.
    Dispatchable *get() const { return instance; }

  private:
    ServiceRegistry &services;
    Dispatchable *instance = nullptr;
};

} // namespace host
