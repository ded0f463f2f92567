// An instance taken from a service factory on the host's own behalf, given back to the factory
// when the handle goes (or is reset), so no path out of a function can leave it claimed.
#pragma once

#include "host/api/service_registry.h"

namespace host {

class ServiceInstance {
  public:
    ServiceInstance() = default;
    // Takes an instance from the factory; empty when the factory made none.
    ServiceInstance(ServiceRegistry &registry, Dispatchable *factory);
    ~ServiceInstance() { reset(); }

    ServiceInstance(ServiceInstance &&other) noexcept;
    ServiceInstance &operator=(ServiceInstance &&other) noexcept;
    ServiceInstance(const ServiceInstance &) = delete;
    ServiceInstance &operator=(const ServiceInstance &) = delete;

    Dispatchable *get() const { return instance; }
    explicit operator bool() const { return instance != nullptr; }

    // Gives the instance back now; the handle is empty afterwards.
    void reset();

  private:
    ServiceRegistry *registry = nullptr;
    Dispatchable *instance = nullptr;
};

} // namespace host
