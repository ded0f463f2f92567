// HostApi: metadata, XML files, preference pages, file types, host memory and translation.
#include "host/api/host_api.h"

#include "runtime/dispatchtext.h"

#include <cstdlib>

namespace host {

// Answers messages on song metadata, XML files, preference pages, file types, host memory and text
// translation. Most cases unpack the arguments, pass them to one of the parts and write back a
// result; pages and lent memory are kept in the object itself, under its lock. A handled message
// returns 1 even when the operation failed, so callers learn of failure from the result value or
// the console, not from the return code.
int HostApiObject::data(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case HostApiCode::getMetaData: {
        const char *item = dispatchArgument<const char *>(arguments, argumentCount, 0);
        const char *field = dispatchArgument<const char *>(arguments, argumentCount, 1);
        void *buffer = dispatchArgument<void *>(arguments, argumentCount, 2);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 3);
        int32_t type = dispatchArgument<int32_t>(arguments, argumentCount, 4);
        // With a null item or field the store is not asked and the result is 0.
        bool found =
            item != nullptr && field != nullptr && parts.metadata.get(item, field, buffer, size, type);
        dispatchResult<int32_t>(result, found ? 1 : 0);
        return 1;
    }
    case HostApiCode::setMetaData: {
        const char *item = dispatchArgument<const char *>(arguments, argumentCount, 0);
        const char *field = dispatchArgument<const char *>(arguments, argumentCount, 1);
        const void *value = dispatchArgument<const void *>(arguments, argumentCount, 2);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 3);
        int32_t type = dispatchArgument<int32_t>(arguments, argumentCount, 4);
        // Null names are ignored silently; only a write that the store refused is printed, since
        // this message sets no result.
        if (item != nullptr && field != nullptr && !parts.metadata.set(item, field, value, size, type))
            parts.console.error("cannot keep song data " + std::string(field) + " of " + item + ": " +
                                parts.metadata.error());
        return 1;
    }
    case HostApiCode::loadXmlFile: {
        std::string error;
        int32_t handle =
            parts.xmlFiles.load(textOf(dispatchArgument<const char *>(arguments, argumentCount, 0)), error);
        // Handle 0 stands for a failed load. It is reported here and still passed back to the
        // caller.
        if (handle == 0)
            parts.console.error(error);
        dispatchResult<int32_t>(result, handle);
        return 1;
    }
    case HostApiCode::unloadXmlFile:
        parts.xmlFiles.unload(dispatchArgument<int32_t>(arguments, argumentCount, 0));
        return 1;
    case HostApiCode::registerPrefsPage: {
        // The page is built before the lock is taken, so the lock covers only the push.
        PrefsPage page{textOf(dispatchArgument<const char *>(arguments, argumentCount, 0)),
                       textOf(dispatchArgument<const char *>(arguments, argumentCount, 1)),
                       dispatchArgument<GUID>(arguments, argumentCount, 2),
                       dispatchArgument<GUID>(arguments, argumentCount, 3)};
        std::lock_guard<std::mutex> guard(lock);
        pages.push_back(std::move(page));
        return 1;
    }
    case HostApiCode::registerExtension:
        // The pattern text may hold several patterns separated by semicolons; add splits them and
        // registers nothing if none is left.
        parts.fileTypes.add(textOf(dispatchArgument<const char *>(arguments, argumentCount, 0)),
                            textOf(dispatchArgument<const char *>(arguments, argumentCount, 1)));
        return 1;
    case HostApiCode::sysMalloc: {
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 0);
        // Zero and negative sizes give null. Without the test, -1 would turn into a huge size_t.
        // The block is filled with zeros.
        void *block = size > 0 ? std::calloc(static_cast<size_t>(size), 1) : nullptr;
        if (block != nullptr) {
            std::lock_guard<std::mutex> guard(lock);
            // Recorded so that sysFree recognises the block and the destructor can free it if the
            // component never does.
            lentBlocks.insert(block);
        }
        dispatchResult<void *>(result, block);
        return 1;
    }
    case HostApiCode::sysFree: {
        void *block = dispatchArgument<void *>(arguments, argumentCount, 0);
        // The lock covers both the lookup and the release. Freeing the same pointer twice in a row
        // does nothing the second time, because the first call took it out of the set.
        std::lock_guard<std::mutex> guard(lock);
        // Only memory the host lent is freed; anything else is left alone.
        if (lentBlocks.erase(block) > 0)
            std::free(block);
        return 1;
    }
    case HostApiCode::translateText: {
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
        // The text comes back untranslated, as the caller's own pointer; null becomes an empty
        // string, so the result is never null.
        dispatchResult<const char *>(result, text != nullptr ? text : "");
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace host
