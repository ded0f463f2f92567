/*
 * Answers dispatch messages with fixed values: block format numbers looked up by name, and the
 * type, GUID and converter of a factory that only lends the reference it was given.
 */
#include "tests/support/fake_converter.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <string>

namespace support {

int BlockFormat::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message != BlockInfoCode::getInfo)
        return 0;
    // The name must not be NULL, as it becomes a std::string; an unknown name is answered with 0.
    std::string name = dispatchArgument<const char *>(arguments, argumentCount, 0);
    dispatchResult<int32_t>(result, name == "srate" ? sampleRate
                                    : name == "bps" ? bits
                                    : name == "nch" ? channels
                                                    : 0);
    return 1;
}

int SingleConverterFactory::dispatch(int message, void *result, void **, int) {
    switch (message) {
    case ServiceFactoryCode::getServiceType:
        dispatchResult<int32_t>(result, ServiceType::conv);
        return 1;
    case ServiceFactoryCode::getGuid:
        dispatchResult<GUID>(result, INVALID_GUID);
        return 1;
    case ServiceFactoryCode::getInterface:
        // Two requests and one releaseInterface leave 1 here, so a balanced caller ends at 0.
        handedOut++;
        dispatchResult<Dispatchable *>(result, &converter);
        return 1;
    case ServiceFactoryCode::releaseInterface:
        handedOut--;
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

} // namespace support
