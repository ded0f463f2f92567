// The converter fuzz target's host.
#include "tools/fuzz/converter/fuzz_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>

#include "klavex/playback/songinfo/song_info.h"
#include "runtime/dispatchcall.h"

namespace {

// A null pointer becomes an empty string, since building a std::string from null is undefined. The
// dispatch methods below can therefore read any text argument without a check of their own.
std::string textOf(const char *text) {
    return text != nullptr ? text : "";
}

// Copies as much of the value as fits, always ends it with a zero byte, and returns the length
// copied without that byte. "DirectSound" into a buffer of 5 gives "Dire" and returns 4. The early
// return also guards the subtraction below: a size of 0 would make size - 1 negative, and the cast
// would turn that into a huge limit.
int32_t copyText(const std::string &value, char *buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

// Makes the key under which the host files its configuration items. Only the first two bytes of
// Data4 go in, so GUIDs that differ only in the last six bytes share one item. The text is 23
// characters, well within the buffer.
std::string guidText(const GUID &guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X", guid.Data1, guid.Data2, guid.Data3,
                  guid.Data4[0], guid.Data4[1]);
    return text;
}

} // namespace

int FuzzHostItem::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::string name = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
    if (message == CfgItemCode::getData) {
        // Looking up with find keeps a mere question from creating an entry. A missing name
        // answers -1, which the caller can tell from the 0 of a value that is present but empty.
        auto found = values.find(name);
        dispatchResult<int32_t>(
            result, found == values.end()
                        ? -1
                        : copyText(found->second, dispatchArgument<char *>(arguments, argumentCount, 1),
                                   dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    }
    if (message == CfgItemCode::setData) {
        values[name] = textOf(dispatchArgument<const char *>(arguments, argumentCount, 1));
        dispatchResult<int32_t>(result, 1);
        return 1;
    }
    return 0;
}

// Returns 1 for a message it handles and 0 for one it doesn't know; the answer itself travels
// through result.
int FuzzCore::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case CoreCode::isValidToken:
        dispatchResult<int32_t>(result, 1);
        return 1;
    case CoreCode::getCurrentPlaystring:
        // The caller gets a pointer into playstring itself, so it holds only until that string is
        // changed or destroyed.
        dispatchResult<const char *>(result, playstring.c_str());
        return 1;
    // Accepted, but result is left as the caller set it.
    case CoreCode::userButton:
        return 1;
    case CoreCode::seek:
        dispatchResult<int32_t>(result, 1);
        return 1;
    case CoreCode::getVolume:
        dispatchResult<int32_t>(result, volume);
        return 1;
    case CoreCode::setVolume:
        // The new level is argument 1 and is kept as given, without clamping, so the next
        // getVolume returns exactly this number.
        volume = dispatchArgument<int32_t>(arguments, argumentCount, 1);
        return 1;
    default:
        return 0;
    }
}

int FuzzCoreFactory::dispatch(int message, void *result, void **, int) {
    if (message == ServiceFactoryCode::getInterface) {
        dispatchResult<Dispatchable *>(result, &core);
        return 1;
    }
    if (message == ServiceFactoryCode::getServiceType) {
        dispatchResult<int32_t>(result, ServiceType::cadm);
        return 1;
    }
    return 0;
}

FuzzHost::FuzzHost() {
    items[guidText(HOST_OUTPUT_CFGITEM_GUID)].values["Output"] = "DirectSound";
    // Indexing alone creates these three items with no values: a lookup by GUID finds them, yet
    // getData on them answers -1 until something is set.
    items[guidText(HOST_FADING_CFGITEM_GUID)];
    items[guidText(HOST_CROSSFADE_CFGITEM_GUID)];
    items[guidText(HOST_CROSSFADE_TIMING_CFGITEM_GUID)];
}

int FuzzHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    auto text = [&](int index) {
        return textOf(dispatchArgument<const char *>(arguments, argumentCount, index));
    };
    switch (message) {
    case HostApiCode::storeSettingText:
        settings[text(0)] = text(1);
        return 1;
    case HostApiCode::readSettingText: {
        auto found = settings.find(text(0));
        // When nothing is stored, the caller's own default, argument 3, is copied out instead. It
        // isn't saved, so settingTextLength still answers -1 for that name afterwards.
        dispatchResult<int32_t>(result, copyText(found != settings.end() ? found->second : text(3),
                                                 dispatchArgument<char *>(arguments, argumentCount, 1),
                                                 dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    }
    case HostApiCode::settingTextLength: {
        auto found = settings.find(text(0));
        dispatchResult<int32_t>(result,
                                found != settings.end() ? static_cast<int32_t>(found->second.size()) : -1);
        return 1;
    }
    case HostApiCode::getMetaData: {
        auto found = metadata.find({text(0), text(1)});
        void *buffer = dispatchArgument<void *>(arguments, argumentCount, 2);
        // Values are always four bytes, so a smaller buffer is refused and left untouched rather
        // than partly filled.
        bool answered = found != metadata.end() && buffer != nullptr &&
                        dispatchArgument<int32_t>(arguments, argumentCount, 3) >= 4;
        if (answered)
            std::memcpy(buffer, &found->second, 4);
        dispatchResult<int32_t>(result, answered ? 1 : 0);
        return 1;
    }
    case HostApiCode::setMetaData: {
        const void *data = dispatchArgument<const void *>(arguments, argumentCount, 2);
        // Null data still stores an entry, with the value 0, and a later getMetaData for the same
        // pair then succeeds.
        int32_t value = 0;
        if (data != nullptr)
            std::memcpy(&value, data, 4);
        metadata[{text(0), text(1)}] = value;
        return 1;
    }
    case HostApiCode::getCfgItemByGuid: {
        auto found = items.find(guidText(dispatchArgument<GUID>(arguments, argumentCount, 0)));
        dispatchResult<Dispatchable *>(result, found != items.end() ? &found->second : nullptr);
        return 1;
    }
    case HostApiCode::enumService: {
        // Only index 0 of this service type yields the factory. Index 1 gets null, which ends a
        // caller's loop over the services.
        bool isCore = dispatchArgument<int32_t>(arguments, argumentCount, 0) == ServiceType::cadm &&
                      dispatchArgument<int32_t>(arguments, argumentCount, 1) == 0;
        dispatchResult<Dispatchable *>(result, isCore ? &coreFactory : nullptr);
        return 1;
    }
    case HostApiCode::claimService:
    case HostApiCode::lockService:
        return 1;
    case HostApiCode::releaseService:
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

int FuzzTrackInfo::dispatch(int message, void *result, void **arguments, int argumentCount) {
    (void)arguments;
    (void)argumentCount;
    switch (message) {
    case TrackInfoCode::getPlaystring:
        dispatchResult<const char *>(result, path.c_str());
        return 1;
    // The title is fixed, whatever song is being played.
    case 300: // title
        dispatchResult<const char *>(result, "Fuzz Song");
        return 1;
    case 220: // text field
        dispatchResult<const char *>(result, "");
        return 1;
    default:
        return 0;
    }
}

int FuzzChunks::dispatch(int message, void *, void **arguments, int argumentCount) {
    if (message != 10)
        return 0;
    // Argument 0 isn't read; the block's address and its size in bytes are arguments 1 and 2. A
    // size of 2304 passes the check below as 576 frames, while 2302 is rejected.
    const auto *data = dispatchArgument<const uint8_t *>(arguments, argumentCount, 1);
    int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
    // A block is whole 16-bit stereo sample frames inside memory the converter owns.
    if (data == nullptr || size <= 0 || size % 4 != 0 ||
        __asan_region_is_poisoned(const_cast<uint8_t *>(data), static_cast<size_t>(size)) != nullptr) {
        std::fprintf(stderr, "converter delivered a bad block: %p, %d bytes\n",
                     static_cast<const void *>(data), size);
        // Aborting makes the fuzzer stop and keep the input that led here, where a returned error
        // could go unnoticed.
        std::abort();
    }
    // Reading the first and last byte touches both ends of the block, and size is known to be
    // positive here, so size - 1 is a valid index.
    checksum += data[0] + data[size - 1];
    Dispatchable *info = dispatchArgument<Dispatchable *>(arguments, argumentCount, 3);
    checksum += static_cast<uint32_t>(dispatchCall<int32_t>(info, 20, 0, "srate"));
    checksum += static_cast<uint32_t>(dispatchCall<int32_t>(info, 20, 0, "nch"));
    blocks++;
    return 1;
}
