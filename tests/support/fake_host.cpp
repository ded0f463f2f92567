/*
 * Every message enters through dispatch, which takes the lock, shows the message to the observer,
 * lets answer fill in the record and the result, and then appends the record to calls. The answers
 * come from maps and lists that a test fills beforehand and inspects afterwards. Services and
 * configuration items are found by asking the registered objects themselves, so a lookup can run
 * code outside this host while the lock is held. Open files and lent memory belong to the host,
 * which checks each handle or pointer against its own sets before using or freeing it.
 */
#include "tests/support/fake_host.h"

#include "platform/messagebox/message_box.h"
#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "runtime/guid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace support {

namespace {

// The text form gives the item maps an ordered key and makes equal GUIDs meet in one entry.
std::string guidKey(const GUID &guid) {
    return guidToString(guid).getValue();
}

// Drops every entry equal to the value, not just the first: {a, b, a} without a leaves {b}. A
// factory registered twice is therefore gone after one deregistration.
template <class T> void removeOne(std::vector<T> &list, const T &value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

// Keeps the api that was current at construction, not at install(), as the one to put back later.
FakeHost::FakeHost() : previousApi(api) {}

// Frees whatever callers never gave back, so file handles and host memory must not be used after
// the host is gone.
FakeHost::~FakeHost() {
    for (OpenFile *file : openHandles)
        delete file;
    for (void *memory : allocations)
        std::free(memory);
    // A host that was not installed, or that another one has replaced since, leaves the current
    // api alone.
    if (api == this)
        api = previousApi;
}

std::vector<HostCall> FakeHost::callsWithCode(int code) const {
    std::vector<HostCall> found;
    for (const HostCall &call : calls)
        if (call.code == code)
            found.push_back(call);
    return found;
}

std::vector<int> FakeHost::codes() const {
    std::vector<int> list;
    for (const HostCall &call : calls)
        list.push_back(call.code);
    return list;
}

int FakeHost::firstIndexOf(int code) const {
    for (size_t i = 0; i < calls.size(); i++)
        if (calls[i].code == code)
            return static_cast<int>(i);
    return -1;
}

int FakeHost::lastIndexOf(int code) const {
    // The index runs one above the position looked at, because an unsigned counter cannot drop
    // below zero to end the loop.
    for (size_t i = calls.size(); i > 0; i--)
        if (calls[i - 1].code == code)
            return static_cast<int>(i - 1);
    return -1;
}

// The host owns the item, and the pointer stays good as the map grows, since the map holds it
// through a unique_ptr. With create false an unknown GUID gives NULL and leaves the map unchanged.
HostItem *FakeHost::item(const GUID &guid, bool create) {
    auto found = ownItems.find(guidKey(guid));
    if (found != ownItems.end())
        return found->second.get();
    if (!create)
        return nullptr;
    return (ownItems[guidKey(guid)] = std::make_unique<HostItem>()).get();
}

// A second call for the same GUID replaces the first item. An item made by item() for that GUID
// still comes first in getCfgItemByGuid.
void FakeHost::useItem(const GUID &guid, Dispatchable *item) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    itemsByGuid[guidKey(guid)] = item;
}

// Returns a copy with the host's own factories first. Callers loop over it while dispatching to
// the factories, so a factory that registers or deregisters something meanwhile does not disturb
// the loop.
std::vector<Dispatchable *> FakeHost::allFactories() const {
    std::vector<Dispatchable *> all = hostFactories;
    all.insert(all.end(), registeredFactories.begin(), registeredFactories.end());
    return all;
}

// The index counts only factories of the wanted type, because it is decremented only after the
// type has matched. With the types conv, cadm, conv, index 1 of conv is the third factory, and
// index 2 gives NULL.
Dispatchable *FakeHost::findFactory(int32_t type, int32_t index) {
    for (Dispatchable *factory : allFactories())
        if (dispatchCall<int32_t>(factory, ServiceFactoryCode::getServiceType, 0) == type && index-- == 0)
            return factory;
    return nullptr;
}

// The lock is recursive because an answer may call a factory that calls the host again on the same
// thread. A record is appended only after its answer is complete, so such inner calls stand in
// calls before the outer one that caused them.
int FakeHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (observer)
        observer(message, result, arguments, argumentCount);
    HostCall call;
    call.code = message;
    // A refused code skips answer entirely: nothing is stored and the result stays as the caller
    // set it, but the call is still recorded with its code.
    bool answered = !answerNothing && unanswered.count(message) == 0 &&
                    answer(message, result, arguments, argumentCount, call);
    calls.push_back(call);
    return answered ? 1 : 0;
}

// Fills in the call's record; when `result` is not NULL, answers the message as the real host
// does. Answers whether the host knows the message.
bool FakeHost::answer(int message, void *result, void **arguments, int argumentCount, HostCall &call) {
    auto text = [&](int i) { return textOf(dispatchArgument<const char *>(arguments, argumentCount, i)); };
    auto pointer = [&](int i) { return dispatchArgument<Dispatchable *>(arguments, argumentCount, i); };
    auto integer = [&](int i) { return dispatchArgument<int32_t>(arguments, argumentCount, i); };
    auto buffer = [&](int i) { return dispatchArgument<char *>(arguments, argumentCount, i); };

    switch (message) {
    case HostApiCode::registerService:
        call.object = pointer(0);
        registeredFactories.push_back(pointer(0));
        registered.push_back(pointer(0));
        return true;
    case HostApiCode::deregisterService:
        call.object = pointer(0);
        removeOne(registeredFactories, pointer(0));
        // The host's own services can be withdrawn by this message too, not only the registered
        // ones.
        removeOne(hostFactories, pointer(0));
        deregistered.push_back(pointer(0));
        return true;
    case HostApiCode::enumService:
        call.number = integer(1);
        dispatchResult<Dispatchable *>(result, findFactory(integer(0), integer(1)));
        return true;
    case HostApiCode::lockService:
        call.object = pointer(1);
        // The factory comes first and the instance second. Keyed by instance, the map lets
        // releaseService find the factory when it is given the instance alone.
        instanceFactory[pointer(1)] = pointer(0);
        return true;
    case HostApiCode::claimService:
        call.object = pointer(0);
        claimed.push_back(pointer(0));
        return true;
    case HostApiCode::releaseService: {
        Dispatchable *instance = pointer(0);
        call.object = instance;
        removeOne(claimed, instance);
        int32_t released = 0;
        auto owner = instanceFactory.find(instance);
        if (owner != instanceFactory.end()) {
            Dispatchable *factory = owner->second;
            // The entry goes before the factory is called, since that call may destroy the
            // instance or come back to the host and change the map. A second release of the same
            // instance finds no owner and answers 0.
            instanceFactory.erase(owner);
            released = dispatchCall<int32_t>(factory, ServiceFactoryCode::releaseInterface, 0, instance);
        }
        dispatchResult<int32_t>(result, released);
        return true;
    }
    case HostApiCode::getServiceByGuid: {
        call.guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        Dispatchable *found = nullptr;
        // The loop does not stop at a match, so the last factory with the GUID wins: a registered
        // one hides the host's own. enumService, in contrast, takes matches from the front.
        for (Dispatchable *factory : allFactories())
            if (dispatchCall<GUID>(factory, ServiceFactoryCode::getGuid, INVALID_GUID) == call.guid)
                found = factory;
        dispatchResult<Dispatchable *>(result, found);
        return true;
    }
    case HostApiCode::registerCfgItem:
        call.object = pointer(0);
        registeredItems.push_back(pointer(0));
        cfgItems.push_back(pointer(0));
        return true;
    case HostApiCode::deregisterCfgItem:
        call.object = pointer(0);
        removeOne(registeredItems, pointer(0));
        return true;
    case HostApiCode::getCfgItemByGuid: {
        call.guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        // The search goes from the host's own text items to those set with useItem, then to
        // hostItems and the registered items, and the first match stays. Passing false keeps a
        // mere lookup from creating an item.
        Dispatchable *found = item(call.guid, false);
        auto set = itemsByGuid.find(guidKey(call.guid));
        if (found == nullptr && set != itemsByGuid.end())
            found = set->second;
        std::vector<Dispatchable *> searched = hostItems;
        searched.insert(searched.end(), registeredItems.begin(), registeredItems.end());
        for (Dispatchable *candidate : searched)
            if (found == nullptr &&
                dispatchCall<GUID>(candidate, CfgItemCode::getGuid, INVALID_GUID) == call.guid)
                found = candidate;
        dispatchResult<Dispatchable *>(result, found);
        return true;
    }
    case HostApiCode::storeSettingText:
    case HostApiCode::setPrivateString: {
        call.text = text(0);
        auto &section = message == HostApiCode::storeSettingText ? settings : privateStrings;
        // A setting without a name is dropped, yet the message still counts as answered.
        if (!call.text.empty())
            section[call.text] = text(1);
        return true;
    }
    case HostApiCode::readSettingText:
    case HostApiCode::getPrivateString: {
        call.text = text(0);
        call.number = integer(2);
        const auto &section = message == HostApiCode::readSettingText ? settings : privateStrings;
        auto stored = section.find(call.text);
        // The fallback text serves only when the name is absent; a stored empty text is returned
        // as it is.
        std::string value = stored != section.end() ? stored->second : text(3);
        dispatchResult<int32_t>(result, copyTextToBuffer(value, buffer(1), integer(2)));
        return true;
    }
    case HostApiCode::settingTextLength: {
        call.text = text(0);
        auto stored = settings.find(call.text);
        // An absent setting gives -1, which keeps it apart from a stored empty text with length 0.
        dispatchResult<int32_t>(result,
                                stored != settings.end() ? static_cast<int32_t>(stored->second.size()) : -1);
        return true;
    }
    case HostApiCode::getMetaData: {
        call.text = text(1);
        auto found = metadata.find({text(0), text(1)});
        void *data = dispatchArgument<void *>(arguments, argumentCount, 2);
        // Values are four bytes wide. A smaller buffer or a NULL one is left untouched and
        // answered with 0, just like an unknown field.
        bool known = found != metadata.end() && data != nullptr && integer(3) >= 4;
        if (known)
            std::memcpy(data, &found->second, 4);
        dispatchResult<int32_t>(result, known ? 1 : 0);
        return true;
    }
    case HostApiCode::setMetaData: {
        call.text = text(1);
        const void *data = dispatchArgument<const void *>(arguments, argumentCount, 2);
        // Stays 0 when the data is NULL or shorter than four bytes, and that 0 is then stored and
        // listed as a write.
        int32_t value = 0;
        if (data != nullptr && integer(3) >= 4)
            std::memcpy(&value, data, 4);
        metadata[{text(0), text(1)}] = value;
        metadataWrites.push_back({text(1), value});
        return true;
    }
    case HostApiCode::loadXmlFile:
        call.text = text(0);
        xmlFiles.push_back(call.text);
        // XML files and both kinds of window entries draw on one counter, so their handles never
        // coincide: a file loaded first gets 1 and a window entry after it gets 2.
        dispatchResult<int32_t>(result, nextHandle++);
        return true;
    case HostApiCode::unloadXmlFile:
    case HostApiCode::deregisterWindowEntry:
        // Only the handle is recorded; xmlFiles and the window entry lists keep their entries as a
        // history.
        call.number = integer(0);
        return true;
    case HostApiCode::registerWindowEntryByGuid:
        call.guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        call.text = text(1);
        call.number = integer(3);
        windowEntries.push_back(call.text);
        dispatchResult<int32_t>(result, nextHandle++);
        return true;
    case HostApiCode::registerWindowEntryByGroup:
        call.text = text(0);
        call.number = integer(3);
        groupWindowEntries.push_back(text(1));
        dispatchResult<int32_t>(result, nextHandle++);
        return true;
    case HostApiCode::registerPrefsPage:
        call.text = text(0);
        prefsPages.push_back({text(0), text(1), dispatchArgument<GUID>(arguments, argumentCount, 2),
                              dispatchArgument<GUID>(arguments, argumentCount, 3)});
        return true;
    case HostApiCode::registerExtension:
        call.text = text(0);
        extensions.emplace_back(text(0), text(1));
        return true;
    case HostApiCode::messageBox: {
        call.text = text(0);
        call.number = integer(2);
        messageBoxes.push_back({text(0), text(1), integer(2)});
        int32_t answer = messageBoxAnswer != 0
                             ? messageBoxAnswer
                             : platform::defaultMessageBoxAnswer(static_cast<unsigned>(integer(2)));
        dispatchResult<int32_t>(result, answer);
        return true;
    }
    case HostApiCode::getMainWindow:
        dispatchResult<Dispatchable *>(result, mainWindow);
        return true;
    case HostApiCode::fileOpen: {
        call.text = text(0);
        auto file = files.find(call.text);
        // An unknown path leaves the message unanswered, so no handle is written to the result.
        if (file == files.end())
            return false;
        // Each handle has its own copy of the content and its own position, so changing files
        // later does not affect a file already open.
        auto *open = new OpenFile{file->second, 0};
        openHandles.insert(open);
        dispatchResult<void *>(result, open);
        return true;
    }
    case HostApiCode::fileClose: {
        auto *open = dispatchArgument<OpenFile *>(arguments, argumentCount, 0);
        call.object = open;
        // Only a handle still in the set is deleted, so closing one twice does no second delete.
        if (openHandles.erase(open) > 0)
            delete open;
        dispatchResult<int32_t>(result, 0);
        return true;
    }
    case HostApiCode::fileRead: {
        auto *open = dispatchArgument<OpenFile *>(arguments, argumentCount, 2);
        call.object = open;
        call.number = integer(1);
        // The set is consulted before the pointer is followed, because a closed handle points to
        // freed memory.
        if (openHandles.count(open) == 0)
            return false;
        // A negative size is raised to 0 before the cast, which would otherwise turn it into a
        // huge count. With 10 bytes of content at position 8, a request for 4 reads 2 and the next
        // one reads 0.
        size_t count =
            std::min(static_cast<size_t>(std::max(integer(1), 0)), open->content.size() - open->position);
        std::memcpy(buffer(0), open->content.data() + open->position, count);
        open->position += count;
        dispatchResult<int32_t>(result, static_cast<int32_t>(count));
        return true;
    }
    case HostApiCode::sysMalloc: {
        call.number = integer(0);
        // At least one byte is allocated, so a request for 0 also gets a pointer that can be
        // tracked and freed. The memory starts zeroed.
        void *memory = std::calloc(1, static_cast<size_t>(std::max(integer(0), 1)));
        allocations.insert(memory);
        dispatchResult<void *>(result, memory);
        return true;
    }
    case HostApiCode::sysFree: {
        void *memory = dispatchArgument<void *>(arguments, argumentCount, 0);
        call.object = memory;
        // Pointers that the host did not lend, or has already taken back, are ignored.
        if (allocations.erase(memory) > 0)
            std::free(memory);
        return true;
    }
    case HostApiCode::translateText:
        call.text = text(0);
        // The caller's own pointer goes back rather than the recorded copy, whose storage may move
        // as calls grows.
        dispatchResult<const char *>(result, dispatchArgument<const char *>(arguments, argumentCount, 0));
        return true;
    default:
        return false;
    }
}

} // namespace support
