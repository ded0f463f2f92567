// Taking and giving back one service instance.
#include "host/api/service_instance.h"

#include <utility>

namespace host {

// Ties one instance from a factory to a handle's lifetime; moving passes on the duty to release
// it, leaving the source empty so that it is given back once.
ServiceInstance::ServiceInstance(ServiceRegistry &registry, Dispatchable *factory)
    : registry(&registry), instance(factory != nullptr ? registry.takeInstance(factory) : nullptr) {}

ServiceInstance::ServiceInstance(ServiceInstance &&other) noexcept
    : registry(other.registry), instance(std::exchange(other.instance, nullptr)) {}

ServiceInstance &ServiceInstance::operator=(ServiceInstance &&other) noexcept {
    if (this != &other) {
        // The instance held so far goes back through its own registry before that pointer is
        // overwritten.
        reset();
        registry = other.registry;
        instance = std::exchange(other.instance, nullptr);
    }
    return *this;
}

void ServiceInstance::reset() {
    if (instance != nullptr && registry != nullptr)
        registry->releaseInstance(instance);
    instance = nullptr;
}

} // namespace host
