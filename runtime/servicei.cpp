// ServiceFactory dispatch and the client side of finding services.
#include "runtime/servicei.h"

#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

// Turns numbered messages into calls on a factory's virtual methods, and walks the host's
// factories from the client side. dispatch passes the method's answer to result and returns 1 for
// a message it knows, 0 for others. ServiceEnumerator::next asks the host for one factory after
// another and sends it the getInterface message, which by default makes an instance and reports it
// to lockService. The client then claims the instance, and gives it back if testService rejects
// it.
int ServiceFactory::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case ServiceFactoryCode::getServiceType:
        dispatchResult<int32_t>(result, getServiceType());
        return 1;
    case ServiceFactoryCode::getServiceName:
        dispatchResult<const char *>(result, getServiceName());
        return 1;
    case ServiceFactoryCode::getGuid:
        dispatchResult<GUID>(result, getGuid());
        return 1;
    case ServiceFactoryCode::getInterface:
        dispatchResult<Dispatchable *>(result, getInterface());
        return 1;
    case ServiceFactoryCode::releaseInterface:
        dispatchResult<int32_t>(
            result, releaseInterface(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0)));
        return 1;
    case ServiceFactoryCode::noArguments:
        dispatchResult<int32_t>(result, slot7());
        return 1;
    case ServiceFactoryCode::threeIntegers:
        dispatchResult<int32_t>(result, slot8(dispatchArgument<int32_t>(arguments, argumentCount, 0),
                                              dispatchArgument<int32_t>(arguments, argumentCount, 1),
                                              dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    default:
        return 0;
    }
}

// Without a host api the instance is still returned, only not locked.
Dispatchable *ServiceFactory::getInterface() {
    Dispatchable *instance = newService();
    if (api != nullptr)
        api->lockService(this, instance);
    return instance;
}

Dispatchable *takeServiceInstance(Dispatchable *factory) {
    Dispatchable *instance = dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr);
    if (instance != nullptr && api != nullptr)
        api->claimService(instance);
    return instance;
}

bool ServiceEnumerator::testService(Dispatchable *) {
    return true;
}

Dispatchable *ServiceEnumerator::next() {
    while (api != nullptr) {
        // index moves on before the instance is tested, so a rejected or missing instance is not
        // asked for again and the next call resumes after the last accepted one.
        Dispatchable *factory = api->enumService(type, index++);
        if (factory == nullptr)
            return nullptr;
        Dispatchable *instance = takeServiceInstance(factory);
        if (instance == nullptr)
            continue;
        if (testService(instance))
            return instance;
        api->releaseService(instance);
    }
    return nullptr;
}
