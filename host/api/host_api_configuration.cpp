// HostApi: configuration items, settings and private configuration.
#include "host/api/host_api.h"

#include "runtime/dispatchtext.h"

namespace host {

// Answers messages that register or find configuration items, and those that store or read named
// texts. Item messages go straight to the registry. Text messages pass two switches: the first
// picks the settings section, the second does the work, so public and private texts share the same
// code. Any other message returns 0 with the result untouched, which lets the next group try it.
int HostApiObject::configuration(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case HostApiCode::registerCfgItem:
        parts.cfgItems.registerItem(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0));
        return 1;
    case HostApiCode::deregisterCfgItem:
        parts.cfgItems.deregisterItem(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0));
        return 1;
    case HostApiCode::getCfgItemByGuid:
        dispatchResult<Dispatchable *>(
            result, parts.cfgItems.findByGuid(dispatchArgument<GUID>(arguments, argumentCount, 0)));
        return 1;
    default:
        break;
    }
    SettingsSection section;
    switch (message) {
    case HostApiCode::storeSettingText:
    case HostApiCode::readSettingText:
    case HostApiCode::settingTextLength:
        section = SettingsSection::settings;
        break;
    case HostApiCode::setPrivateString:
    case HostApiCode::getPrivateString:
        section = SettingsSection::privateConfiguration;
        break;
    default:
        return 0;
    }
    const char *name = dispatchArgument<const char *>(arguments, argumentCount, 0);
    switch (message) {
    case HostApiCode::storeSettingText:
    case HostApiCode::setPrivateString:
        // A null or empty name stores nothing, yet the message counts as handled. A failed write
        // is printed only if failureToReport() also agrees; it is not asked after a successful
        // one.
        if (name != nullptr && name[0] != 0 &&
            !parts.settings.set(section, name,
                                textOf(dispatchArgument<const char *>(arguments, argumentCount, 1))) &&
            parts.settings.failureToReport())
            parts.console.error("settings cannot be kept: " + parts.settings.error());
        return 1;
    case HostApiCode::readSettingText:
    case HostApiCode::getPrivateString: {
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 1);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        std::string fallback = textOf(dispatchArgument<const char *>(arguments, argumentCount, 3));
        // A null name is treated like a setting that was never stored, so the caller's fallback
        // text is used.
        auto stored = name != nullptr ? parts.settings.get(section, name) : std::nullopt;
        dispatchResult<int32_t>(result, copyTextToBuffer(stored ? *stored : fallback, buffer, size));
        return 1;
    }
    case HostApiCode::settingTextLength: {
        auto stored = name != nullptr ? parts.settings.get(section, name) : std::nullopt;
        // -1 tells a missing setting from an empty one, which gives 0. The length leaves out the
        // closing NUL: "abc" gives 3.
        dispatchResult<int32_t>(result, stored ? static_cast<int32_t>(stored->size()) : -1);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace host
