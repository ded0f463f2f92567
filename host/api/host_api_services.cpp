// HostApi: service registration, lookup and instance bookkeeping.
#include "host/api/host_api.h"

namespace host {

int HostApiObject::services(int message, void *result, void **arguments, int argumentCount) {
    // Argument 0 is a factory or an instance for every message of the group but enumService and
    // getServiceByGuid; it is read only for those.
    auto first = [&] { return dispatchArgument<Dispatchable *>(arguments, argumentCount, 0); };
    switch (message) {
    case HostApiCode::registerService:
        parts.services.registerFactory(first());
        return 1;
    case HostApiCode::deregisterService:
        parts.services.deregisterFactory(first());
        return 1;
    case HostApiCode::enumService:
        dispatchResult<Dispatchable *>(
            result, parts.services.enumerate(dispatchArgument<int32_t>(arguments, argumentCount, 0),
                                             dispatchArgument<int32_t>(arguments, argumentCount, 1)));
        return 1;
    case HostApiCode::lockService:
        parts.services.lockInstance(first(), dispatchArgument<Dispatchable *>(arguments, argumentCount, 1));
        return 1;
    case HostApiCode::releaseService:
        dispatchResult<int32_t>(result, parts.services.releaseInstance(first()));
        return 1;
    case HostApiCode::claimService:
        parts.services.claimInstance(first());
        return 1;
    case HostApiCode::getServiceByGuid:
        dispatchResult<Dispatchable *>(
            result, parts.services.findByGuid(dispatchArgument<GUID>(arguments, argumentCount, 0)));
        return 1;
    default:
        return 0;
    }
}

} // namespace host
