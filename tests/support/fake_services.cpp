#include "tests/support/fake_services.h"

#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "runtime/hostapi.h"

#include <algorithm>
#include <cstring>

namespace support {

HostServiceFactory::HostServiceFactory(int32_t type, const GUID &guid, MakeInstance make,
                                       DeleteInstance destroy, void *context, const char *name)
    : type(type), guid(guid), make(make), destroy(destroy), context(context), name(name) {}

int HostServiceFactory::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case ServiceFactoryCode::getServiceType:
        dispatchResult<int32_t>(result, type);
        return 1;
    case ServiceFactoryCode::getGuid:
        dispatchResult<GUID>(result, guid);
        return 1;
    case ServiceFactoryCode::getServiceName:
        // Without a name the message counts as unknown and the result is not written.
        if (name == nullptr)
            return 0;
        dispatchResult<const char *>(result, name);
        return 1;
    case ServiceFactoryCode::getInterface: {
        Dispatchable *instance = make(context);
        // Counts requests, including those for which make returned NULL.
        made++;
        // Ties the instance to this factory, without which releaseService could not find whom to
        // tell. With no api installed the instance is handed out untied.
        if (instance != nullptr && api != nullptr)
            api->lockService(this, instance);
        dispatchResult<Dispatchable *>(result, instance);
        return 1;
    }
    case ServiceFactoryCode::releaseInterface:
        released++;
        // Without a destroy function a release is only counted, and the instance lives on with its
        // owner.
        if (destroy != nullptr)
            destroy(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0), context);
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

int FakeCore::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::lock_guard<std::mutex> guard(lock);
    int32_t first = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    int32_t second = dispatchArgument<int32_t>(arguments, argumentCount, 1);
    std::vector<int32_t> integers;
    // Unknown messages are noted too, as this runs before the switch. For newToken just the number
    // of arguments is kept, each as a 0.
    for (int i = 0; i < argumentCount; i++)
        integers.push_back(
            message == CoreCode::newToken ? 0 : dispatchArgument<int32_t>(arguments, argumentCount, i));
    received.emplace_back(message, integers);
    switch (message) {
    case CoreCode::newToken:
        validTokens.insert(nextToken);
        // Answers the token just inserted and only then moves on, so tokens are not reused after
        // being freed.
        dispatchResult<int32_t>(result, nextToken++);
        return 1;
    case CoreCode::freeToken:
        // Lists every request, so a token freed twice appears twice, while the second erase does
        // nothing.
        freedTokens.push_back(first);
        validTokens.erase(first);
        return 1;
    case CoreCode::isValidToken:
        dispatchResult<int32_t>(result, everyTokenValid || validTokens.count(first) ? 1 : 0);
        return 1;
    case CoreCode::getStatus:
        dispatchResult<int32_t>(result, 1);
        return 1;
    case CoreCode::getCurrentPlaystring:
        dispatchResult<const char *>(result, playstring.c_str());
        return 1;
    case CoreCode::getPosition:
        dispatchResult<int32_t>(result, position);
        return 1;
    case CoreCode::getVolume:
        dispatchResult<int32_t>(result, volume);
        return 1;
    case CoreCode::seek:
        // Only notes the target and echoes it; getPosition keeps answering the value set in
        // position. In the same way setVolume leaves volume alone.
        seeks.push_back(second);
        dispatchResult<int32_t>(result, second);
        return 1;
    case CoreCode::setVolume:
        volumesSet.push_back(second);
        return 1;
    case CoreCode::userButton:
        buttons.push_back(second);
        return 1;
    default:
        return 0;
    }
}

// The core itself travels as the context, so every request yields the same object, and with no
// destroy function a release never deletes it. As it passes through void *, its Dispatchable base
// must lie at the start of the object.
FakeCoreFactory::FakeCoreFactory(FakeCore &core)
    : HostServiceFactory(
          ServiceType::cadm, INVALID_GUID, [](void *context) { return static_cast<Dispatchable *>(context); },
          nullptr, &core) {}

int FakeTextService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    messages.push_back(message);
    int32_t encoding = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    const char *text = dispatchArgument<const char *>(arguments, argumentCount, 1);
    int32_t length = dispatchArgument<int32_t>(arguments, argumentCount, 2);
    switch (message) {
    case Utf8ServiceCode::canConvert:
        dispatchResult<int32_t>(result, encoding == supportedEncoding ? 1 : 0);
        return 1;
    case Utf8ServiceCode::convertedSize:
        // The same number of bytes suffices, because convert copies the text unchanged.
        dispatchResult<int32_t>(result, length);
        return 1;
    case Utf8ServiceCode::convert: {
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 3);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 4);
        // A result other than 0 replaces the conversion: it is answered as it stands and the
        // buffer is not touched.
        if (convertResult != 0) {
            dispatchResult<int32_t>(result, convertResult);
            return 1;
        }
        // Cuts the text to the buffer: a length of 10 with a size of 4 copies 4 bytes. No
        // terminator is added, so the caller must go by the count.
        int32_t count = std::min(length, size);
        std::memcpy(buffer, text, static_cast<size_t>(count));
        dispatchResult<int32_t>(result, count);
        return 1;
    }
    default:
        return 0;
    }
}

int HostItem::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::string name = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
    switch (message) {
    case CfgItemCode::getData: {
        auto found = values.find(name);
        // An unknown name gives -1 and leaves the buffer alone, unlike a value that is stored but
        // empty.
        dispatchResult<int32_t>(
            result,
            found == values.end()
                ? -1
                : copyTextToBuffer(found->second, dispatchArgument<char *>(arguments, argumentCount, 1),
                                   dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    }
    case CfgItemCode::setData:
        // Creates the value or replaces an earlier one; setDataCalls rises even when the text
        // stays the same.
        values[name] = textOf(dispatchArgument<const char *>(arguments, argumentCount, 1));
        setDataCalls++;
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

} // namespace support
