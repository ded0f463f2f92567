/*
 * Plays the host, its services and its core for the runtime tests, in memory. TestHost::dispatch
 * receives a message code with untyped arguments, notes the call in calls and answers from its own
 * lists and maps. A code listed in unanswered is still noted but answers 0, so tests can try a
 * host that lacks a function. Factories and instances are tied together by lockService: the host
 * remembers which factory made an instance, and releaseService uses that to send the instance
 * back. The other classes answer their messages with simple, predictable values and keep counts or
 * lists for the tests to inspect.
 */
#include "tests/runtime/test_host.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <algorithm>
#include <cstring>

namespace {

template <class T> T argument(void **arguments, int argumentCount, int i) {
    return dispatchArgument<T>(arguments, argumentCount, i);
}

// Null becomes an empty text, because building a std::string from a null pointer is undefined.
std::string textOf(const char *text) {
    return text != nullptr ? text : "";
}

// Copies text into buffer (bounded) and answers its length.
int32_t copyOut(const std::string &text, char *buffer, int32_t size) {
    // Without a usable buffer nothing is written and the full length is answered.
    if (buffer == nullptr || size <= 0)
        return static_cast<int32_t>(text.size());
    // One byte is kept for the terminator. "hello" into a buffer of 4 copies 3 characters, writes
    // "hel" and answers 3, the copied count and not the full length.
    size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return static_cast<int32_t>(count);
}

} // namespace

// Only remembers the api in force; it does not install this host.
TestHost::TestHost() : previousApi(api) {}

// Releases the files and memory that the tested code never gave back. Closed files and freed
// blocks have left these sets, so nothing is released twice.
TestHost::~TestHost() {
    for (OpenFile *file : openHandles)
        delete file;
    for (void *memory : allocations)
        std::free(memory);
    // Puts the earlier api back only if this host is still the installed one, so a pointer set by
    // someone else meanwhile is not overwritten.
    if (api == this)
        api = previousApi;
}

// Answers copies in the order of the calls; later calls don't change a list already handed out.
std::vector<HostCall> TestHost::callsWithCode(int code) const {
    std::vector<HostCall> found;
    for (const HostCall &call : calls)
        if (call.code == code)
            found.push_back(call);
    return found;
}

std::vector<int> TestHost::codes() const {
    std::vector<int> list;
    for (const HostCall &call : calls)
        list.push_back(call.code);
    return list;
}

// Finds the index-th factory of a type, looking at the registered factories before the host's own,
// and answers null when there are too few.
Dispatchable *TestHost::findFactory(int32_t type, int32_t index) {
    std::vector<Dispatchable *> all = registeredFactories;
    all.insert(all.end(), hostFactories.begin(), hostFactories.end());
    // The index is counted down only when the type matches, because && stops before index--
    // otherwise. For types A, B, A and index 1, the first A lowers it to 0, B leaves it alone and
    // the second A is returned.
    for (Dispatchable *factory : all)
        if (dispatchCall<int32_t>(factory, ServiceFactoryCode::getServiceType, 0) == type && index-- == 0)
            return factory;
    return nullptr;
}

int TestHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    HostCall call;
    call.code = message;
    // These helpers read an argument only when called. Each case must ask for the type its message
    // really carries, since the arguments arrive as untyped pointers.
    auto text = [&](int i) { return argument<const char *>(arguments, argumentCount, i); };
    auto pointer = [&](int i) { return argument<Dispatchable *>(arguments, argumentCount, i); };
    auto integer = [&](int i) { return argument<int32_t>(arguments, argumentCount, i); };
    // A refused code still has its arguments recorded below, but the host's state is not changed.
    bool answered = unanswered.count(message) == 0;

    switch (message) {
    case HostApiCode::registerService:
        call.object = pointer(0);
        if (answered)
            registeredFactories.push_back(pointer(0));
        break;
    case HostApiCode::deregisterService:
        call.object = pointer(0);
        // Takes out all entries for this factory, so one call undoes even a repeated registration.
        if (answered)
            registeredFactories.erase(
                std::remove(registeredFactories.begin(), registeredFactories.end(), pointer(0)),
                registeredFactories.end());
        break;
    case HostApiCode::enumService:
        call.number = integer(1);
        if (answered)
            dispatchResult<Dispatchable *>(result, findFactory(integer(0), integer(1)));
        break;
    case HostApiCode::lockService:
        call.object = pointer(1);
        // Remembers the maker of the instance for releaseService. Locking the same instance again
        // replaces the earlier factory.
        if (answered)
            instanceFactory[pointer(1)] = pointer(0);
        break;
    case HostApiCode::claimService:
        call.object = pointer(0);
        if (answered)
            claimed.push_back(pointer(0));
        break;
    case HostApiCode::releaseService: {
        call.object = pointer(0);
        if (!answered)
            break;
        Dispatchable *instance = pointer(0);
        // Drops all claims on the instance at once, however often it was claimed.
        claimed.erase(std::remove(claimed.begin(), claimed.end(), instance), claimed.end());
        int32_t released = 0;
        // An instance that was never locked has no known factory; the answer then stays 0.
        auto owner = instanceFactory.find(instance);
        if (owner != instanceFactory.end()) {
            Dispatchable *factory = owner->second;
            // The factory is copied out first because erasing invalidates the iterator. The entry
            // goes before the factory is called, since that call may destroy the instance, and a
            // nested release of it then finds nothing.
            instanceFactory.erase(owner);
            released = dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, 0, instance);
        }
        dispatchResult<int32_t>(result, released);
        break;
    }
    case HostApiCode::getServiceByGuid: {
        call.guid = argument<GUID>(arguments, argumentCount, 0);
        if (!answered)
            break;
        Dispatchable *found = nullptr;
        std::vector<Dispatchable *> all = registeredFactories;
        all.insert(all.end(), hostFactories.begin(), hostFactories.end());
        // The loop doesn't stop at a match, so the last one wins. The host's own factories come
        // last here and take precedence over registered ones with the same GUID.
        for (Dispatchable *factory : all)
            if (dispatchCall<GUID>(factory, ServiceFactoryCode::getGuid, INVALID_GUID) == call.guid)
                found = factory;
        dispatchResult<Dispatchable *>(result, found);
        break;
    }
    case HostApiCode::registerCfgItem:
        call.object = pointer(0);
        if (answered)
            registeredItems.push_back(pointer(0));
        break;
    case HostApiCode::deregisterCfgItem:
        call.object = pointer(0);
        if (answered)
            registeredItems.erase(std::remove(registeredItems.begin(), registeredItems.end(), pointer(0)),
                                  registeredItems.end());
        break;
    case HostApiCode::getCfgItemByGuid: {
        call.guid = argument<GUID>(arguments, argumentCount, 0);
        if (!answered)
            break;
        Dispatchable *found = nullptr;
        // The order is the reverse of the factory lookup: registered items come last, so they win
        // over the host's items with the same GUID.
        std::vector<Dispatchable *> all = hostItems;
        all.insert(all.end(), registeredItems.begin(), registeredItems.end());
        for (Dispatchable *item : all)
            if (dispatchCall<GUID>(item, CfgItemCode::getGuid, INVALID_GUID) == call.guid)
                found = item;
        dispatchResult<Dispatchable *>(result, found);
        break;
    }
    // A null value is stored as an empty text, which still counts as stored.
    case HostApiCode::storeSettingText:
        call.text = textOf(text(0));
        if (answered)
            settings[call.text] = textOf(text(1));
        break;
    case HostApiCode::readSettingText: {
        call.text = textOf(text(0));
        call.number = integer(2);
        if (!answered)
            break;
        auto stored = settings.find(call.text);
        // The caller's default, argument 3, is used only when the name was never stored; a stored
        // empty text is answered as empty.
        std::string value = stored != settings.end() ? stored->second : textOf(text(3));
        dispatchResult<int32_t>(result,
                                copyOut(value, argument<char *>(arguments, argumentCount, 1), integer(2)));
        break;
    }
    // Answers -1 for a name that was never stored, which keeps it apart from a stored empty text
    // with length 0.
    case HostApiCode::settingTextLength: {
        call.text = textOf(text(0));
        if (!answered)
            break;
        auto stored = settings.find(call.text);
        dispatchResult<int32_t>(result,
                                stored != settings.end() ? static_cast<int32_t>(stored->second.size()) : -1);
        break;
    }
    // Private strings have their own map, so the same name can hold a different value here and in
    // settings.
    case HostApiCode::setPrivateString:
        call.text = textOf(text(0));
        if (answered)
            privateStrings[call.text] = textOf(text(1));
        break;
    case HostApiCode::getPrivateString: {
        call.text = textOf(text(0));
        if (!answered)
            break;
        auto stored = privateStrings.find(call.text);
        std::string value = stored != privateStrings.end() ? stored->second : textOf(text(3));
        dispatchResult<int32_t>(result,
                                copyOut(value, argument<char *>(arguments, argumentCount, 1), integer(2)));
        break;
    }
    case HostApiCode::loadXmlFile:
        call.text = textOf(text(0));
        // XML files and window entries draw from the same counter, so a handle number identifies
        // one or the other without overlap.
        if (answered)
            dispatchResult<int32_t>(result, nextHandle++);
        break;
    // Both messages only record the handle. No list of open handles is kept, so a test checks the
    // pairing through calls.
    case HostApiCode::unloadXmlFile:
    case HostApiCode::deregisterWindowEntry:
        call.number = integer(0);
        break;
    case HostApiCode::registerWindowEntryByGuid:
        call.guid = argument<GUID>(arguments, argumentCount, 0);
        call.text = textOf(text(1));
        call.number = integer(3);
        if (answered)
            dispatchResult<int32_t>(result, nextHandle++);
        break;
    case HostApiCode::registerWindowEntryByGroup:
        call.text = textOf(text(0));
        call.number = integer(3);
        if (answered)
            dispatchResult<int32_t>(result, nextHandle++);
        break;
    case HostApiCode::fileOpen: {
        call.text = textOf(text(0));
        if (!answered)
            break;
        auto file = files.find(call.text);
        // An unknown path leaves result as the caller set it, while the call still returns 1.
        if (file == files.end())
            break;
        // Every open gets its own read position, starting at 0, so two handles on one path read
        // independently.
        auto *open = new OpenFile{file->second, 0};
        openHandles.insert(open);
        dispatchResult<void *>(result, open);
        break;
    }
    case HostApiCode::fileClose: {
        auto *open = argument<OpenFile *>(arguments, argumentCount, 0);
        call.object = open;
        // Only a handle still in the set is deleted, so closing it again does nothing. The answer
        // is 0 in either case.
        if (answered && openHandles.erase(open) > 0)
            delete open;
        dispatchResult<int32_t>(result, 0);
        break;
    }
    case HostApiCode::fileRead: {
        auto *open = argument<OpenFile *>(arguments, argumentCount, 2);
        call.object = open;
        call.number = integer(1);
        // The handle is looked up before it is dereferenced, so a closed or foreign one is not
        // read.
        if (!answered || openHandles.count(open) == 0)
            break;
        char *buffer = argument<char *>(arguments, argumentCount, 0);
        // Negative sizes become 0 before the cast, which would otherwise turn them into huge
        // counts. With 10 bytes of content, position 8 and a request for 5, the count is min(5, 2)
        // = 2, and the next read gives 0. The position thus cannot pass the end, and the
        // subtraction cannot wrap.
        size_t count =
            std::min(static_cast<size_t>(std::max(integer(1), 0)), open->content.size() - open->position);
        std::memcpy(buffer, open->content.data() + open->position, count);
        open->position += count;
        dispatchResult<int32_t>(result, static_cast<int32_t>(count));
        break;
    }
    case HostApiCode::sysMalloc: {
        call.number = integer(0);
        if (!answered)
            break;
        // Sizes below 1 are raised to 1, while call.number keeps the size as requested. The block
        // is zero-filled and noted in allocations, so the destructor can release it if the caller
        // doesn't.
        void *memory = std::calloc(1, static_cast<size_t>(std::max(integer(0), 1)));
        allocations.insert(memory);
        dispatchResult<void *>(result, memory);
        break;
    }
    case HostApiCode::sysFree: {
        void *memory = argument<void *>(arguments, argumentCount, 0);
        call.object = memory;
        // Frees only blocks handed out by sysMalloc and not yet freed; other pointers are merely
        // recorded.
        if (answered && allocations.erase(memory) > 0)
            std::free(memory);
        break;
    }
    case HostApiCode::translateText:
        call.text = textOf(text(0));
        // Hands back the caller's own pointer, so the "translation" lives only as long as the text
        // passed in.
        if (answered)
            dispatchResult<const char *>(result, text(0));
        break;
    default:
        answered = false;
        break;
    }
    // Recorded last, so host calls made while this one is being handled appear before it in calls.
    calls.push_back(call);
    return answered ? 1 : 0;
}

// The context is kept unchanged and passed to both make and destroy, which lets plain functions
// reach the state of a test.
HostServiceFactory::HostServiceFactory(int32_t type, const GUID &guid, MakeInstance make,
                                       DeleteInstance destroy, void *context)
    : type(type), guid(guid), make(make), destroy(destroy), context(context) {}

int HostServiceFactory::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case ServiceFactoryCode::getServiceType:
        dispatchResult<int32_t>(result, type);
        return 1;
    case ServiceFactoryCode::getGuid:
        dispatchResult<GUID>(result, guid);
        return 1;
    case ServiceFactoryCode::getInterface: {
        Dispatchable *instance = make(context);
        // Counts the requests, including those for which make answered null.
        made++;
        // A real host's factory tells the host about its instances as the runtime's do.
        if (instance != nullptr && api != nullptr)
            api->lockService(this, instance);
        dispatchResult<Dispatchable *>(result, instance);
        return 1;
    }
    case ServiceFactoryCode::releaseInterface:
        // Counted even when no destroy function was given; in that case the instance is left to
        // whoever owns it.
        released++;
        if (destroy != nullptr)
            destroy(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0), context);
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

int TestTextService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    // Noted before the switch, so messages that go unanswered are listed too.
    messages.push_back(message);
    int32_t encoding = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    const char *text = dispatchArgument<const char *>(arguments, argumentCount, 1);
    int32_t length = dispatchArgument<int32_t>(arguments, argumentCount, 2);
    switch (message) {
    case Utf8ServiceCode::canConvert:
        dispatchResult<int32_t>(result, encoding == supportedEncoding ? 1 : 0);
        return 1;
    case Utf8ServiceCode::convertedSize:
        // The conversion below is a plain byte copy, so the converted size equals the input
        // length.
        dispatchResult<int32_t>(result, length);
        return 1;
    case Utf8ServiceCode::convert: {
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 3);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 4);
        // A non-zero convertResult makes the conversion answer that value without touching the
        // buffer, so a test can play a failing service.
        if (convertResult != 0) {
            dispatchResult<int32_t>(result, convertResult);
            return 1;
        }
        // Copies no more than fits and adds no terminator: a length of 10 with a size of 4 copies
        // and answers 4.
        int32_t count = std::min(length, size);
        std::memcpy(buffer, text, static_cast<size_t>(count));
        dispatchResult<int32_t>(result, count);
        return 1;
    }
    default:
        return 0;
    }
}

int TestCore::dispatch(int message, void *result, void **arguments, int argumentCount) {
    int32_t first = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    std::vector<int32_t> integers;
    // Notes one number per argument. For newToken the arguments are not read as integers and 0 is
    // noted in their place, which keeps the count right.
    for (int i = 0; i < argumentCount; i++)
        integers.push_back(
            message == CoreCode::newToken ? 0 : dispatchArgument<int32_t>(arguments, argumentCount, i));
    received.emplace_back(message, integers);
    switch (message) {
    case CoreCode::newToken:
        // The counter only goes up, so a freed token's number is not handed out again by this
        // core.
        validTokens.insert(nextToken);
        dispatchResult<int32_t>(result, nextToken++);
        return 1;
    case CoreCode::freeToken:
        // The list keeps every request, so a token freed twice shows up twice, while the set of
        // valid tokens simply no longer has it.
        freedTokens.push_back(first);
        validTokens.erase(first);
        return 1;
    case CoreCode::isValidToken:
        dispatchResult<int32_t>(result, validTokens.count(first) ? 1 : 0);
        return 1;
    case CoreCode::getStatus:
        dispatchResult<int32_t>(result, 1);
        return 1;
    case CoreCode::getCurrentPlaystring:
        // The pointer refers to the member's own buffer and is good only until playstring is
        // changed or the core is destroyed.
        dispatchResult<const char *>(result, playstring.c_str());
        return 1;
    case CoreCode::getPosition:
        // Position, volume and status are fixed values that a test can recognise after they have
        // passed through the runtime.
        dispatchResult<int32_t>(result, 1234);
        return 1;
    case CoreCode::getVolume:
        dispatchResult<int32_t>(result, 200);
        return 1;
    case CoreCode::seek:
        // Echoes the second argument, so a test sees that it arrived in the right place.
        dispatchResult<int32_t>(result, dispatchArgument<int32_t>(arguments, argumentCount, 1));
        return 1;
    // Accepted without writing a result; their effect can be seen only in received.
    case CoreCode::setVolume:
    case CoreCode::userButton:
        return 1;
    default:
        return 0;
    }
}
