#include "tests/klavex/playback/component/recording_host.h"

#include <algorithm>
#include <cstring>

namespace {

template <class T> T argument(void **arguments, int count, int index) {
    return dispatchArgument<T>(arguments, count, index);
}

std::string text(const char *value) {
    return value != nullptr ? value : "";
}

// Copies text into a buffer of size bytes, cut and terminated; answers the copied length.
int32_t copyText(const std::string &value, char *buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = std::min(value.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

} // namespace

int NamedFactory::dispatch(int message, void *result, void **, int) {
    if (message != ServiceFactoryCode::getServiceName || name == nullptr)
        return 0;
    dispatchResult<const char *>(result, name);
    return 1;
}

int HostItem::dispatch(int message, void *result, void **arguments, int count) {
    std::string name = text(argument<const char *>(arguments, count, 0));
    switch (message) {
    case CfgItemCode::getData: {
        auto found = values.find(name);
        if (found == values.end()) {
            dispatchResult<int32_t>(result, -1);
            return 1;
        }
        dispatchResult<int32_t>(result, copyText(found->second, argument<char *>(arguments, count, 1),
                                                 argument<int32_t>(arguments, count, 2)));
        return 1;
    }
    case CfgItemCode::setData:
        setDataCalls++;
        values[name] = text(argument<const char *>(arguments, count, 1));
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

int RecordingHost::dispatch(int message, void *result, void **arguments, int count) {
    codes.push_back(message);
    switch (message) {
    case HostApiCode::registerService:
        registered.push_back(argument<Dispatchable *>(arguments, count, 0));
        return 1;
    case HostApiCode::deregisterService:
        deregistered.push_back(argument<Dispatchable *>(arguments, count, 0));
        return 1;
    case HostApiCode::enumService: {
        int32_t type = argument<int32_t>(arguments, count, 0);
        int32_t index = argument<int32_t>(arguments, count, 1);
        Dispatchable *factory = nullptr;
        if (type == ServiceType::conv && index >= 0 && index < static_cast<int32_t>(converters.size()))
            factory = converters[static_cast<size_t>(index)];
        dispatchResult<Dispatchable *>(result, factory);
        return 1;
    }
    case HostApiCode::lockService:
    case HostApiCode::claimService:
    case HostApiCode::deregisterCfgItem:
    case HostApiCode::unloadXmlFile:
    case HostApiCode::deregisterWindowEntry:
        return 1;
    case HostApiCode::registerCfgItem:
        cfgItems.push_back(argument<Dispatchable *>(arguments, count, 0));
        return 1;
    case HostApiCode::getCfgItemByGuid: {
        GUID guid = argument<GUID>(arguments, count, 0);
        dispatchResult<Dispatchable *>(result, guid == HOST_PLAYLIST_CFGITEM_GUID ? playlistItem : nullptr);
        return 1;
    }
    case HostApiCode::storeSettingText:
        settings[text(argument<const char *>(arguments, count, 0))] =
            text(argument<const char *>(arguments, count, 1));
        return 1;
    case HostApiCode::readSettingText: {
        std::string name = text(argument<const char *>(arguments, count, 0));
        auto found = settings.find(name);
        std::string value =
            found != settings.end() ? found->second : text(argument<const char *>(arguments, count, 3));
        dispatchResult<int32_t>(result, copyText(value, argument<char *>(arguments, count, 1),
                                                 argument<int32_t>(arguments, count, 2)));
        return 1;
    }
    case HostApiCode::settingTextLength: {
        auto found = settings.find(text(argument<const char *>(arguments, count, 0)));
        dispatchResult<int32_t>(
            result, found != settings.end() ? static_cast<int32_t>(found->second.size()) + 1 : -1);
        return 1;
    }
    case HostApiCode::loadXmlFile:
        xmlFiles.push_back(text(argument<const char *>(arguments, count, 0)));
        dispatchResult<int32_t>(result, static_cast<int32_t>(xmlFiles.size()));
        return 1;
    case HostApiCode::registerWindowEntryByGuid:
        windowEntries.push_back(text(argument<const char *>(arguments, count, 1)));
        dispatchResult<int32_t>(result, static_cast<int32_t>(windowEntries.size()));
        return 1;
    case HostApiCode::registerPrefsPage:
        prefsPages.push_back({text(argument<const char *>(arguments, count, 0)),
                              text(argument<const char *>(arguments, count, 1)),
                              argument<GUID>(arguments, count, 2), argument<GUID>(arguments, count, 3)});
        return 1;
    case HostApiCode::registerExtension:
        extensions.emplace_back(text(argument<const char *>(arguments, count, 0)),
                                text(argument<const char *>(arguments, count, 1)));
        return 1;
    default:
        return 0;
    }
}

int RecordingHost::firstIndexOf(int code) const {
    for (size_t i = 0; i < codes.size(); i++)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

int RecordingHost::lastIndexOf(int code) const {
    for (size_t i = codes.size(); i > 0; i--)
        if (codes[i - 1] == code)
            return static_cast<int>(i - 1);
    return -1;
}
