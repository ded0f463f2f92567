// A factory for one of the host's own services. It hands out the one instance it is given, which
// the host owns, and announces every instance like a component's factory does.
#pragma once

#include "host/api/service_registry.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <string>

namespace host {

// Answers the messages of a service factory for a single instance that already exists, so nothing
// is created or destroyed here. Each request for the interface is announced to the registry, which
// counts it and later sends the release message back when the instance is returned. The instance
// and the registry must both outlive the factory.
class HostServiceFactory : public Dispatchable {
  public:
    HostServiceFactory(int32_t type, std::string name, GUID guid, Dispatchable *instance,
                       ServiceRegistry &registry)
        : type(type), name(std::move(name)), guid(guid), instance(instance), registry(registry) {}
    virtual ~HostServiceFactory() = default;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        switch (message) {
        case ServiceFactoryCode::getServiceType:
            dispatchResult<int32_t>(result, type);
            return 1;
        case ServiceFactoryCode::getServiceName:
            dispatchResult<const char *>(result, name.c_str());
            return 1;
        case ServiceFactoryCode::getGuid:
            dispatchResult<GUID>(result, guid);
            return 1;
        case ServiceFactoryCode::getInterface:
            // Announcing comes before the answer, so the registry already knows the instance when
            // the caller claims or releases it. The call takes the registry's lock, so this
            // message must not be sent while that lock is held.
            registry.lockInstance(this, instance);
            dispatchResult<Dispatchable *>(result, instance);
            return 1;
        case ServiceFactoryCode::releaseInterface:
            // The registry has already lowered its count by now; this only confirms that the
            // instance is the factory's own.
            dispatchResult<int32_t>(
                result, dispatchArgument<Dispatchable *>(arguments, argumentCount, 0) == instance ? 1 : 0);
            return 1;
        case ServiceFactoryCode::noArguments:
        case ServiceFactoryCode::threeIntegers:
            dispatchResult<int32_t>(result, 0);
            return 1;
        default:
            return 0;
        }
    }

  private:
    int32_t type;
    std::string name;
    GUID guid;
    Dispatchable *instance;
    ServiceRegistry &registry;
};

} // namespace host
