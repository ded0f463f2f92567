// HostApi: the main window object, message boxes, modal brackets, window entries and file-name
// notices. Window-system operations (4252, 5000, 7200, 7210) are left unanswered until the host
// has windows.
#include "host/api/host_api.h"
#include "host/api/host_message_box.h"

#include "platform/messagebox/message_box.h"
#include "runtime/dispatchtext.h"

namespace host {

int HostApiObject::userInterface(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case HostApiCode::getMainWindow:
        dispatchResult<Dispatchable *>(result, &mainWindow);
        return 1;
    case HostApiCode::messageBox: {
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
        const char *title = dispatchArgument<const char *>(arguments, argumentCount, 1);
        int32_t buttons = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        dispatchResult<int32_t>(
            result, hostBoxAnswer(platform::showMessageBox(text, title, platformBoxFlags(buttons))));
        return 1;
    }
    case HostApiCode::enterModalDialog: {
        std::lock_guard<std::mutex> guard(lock);
        modal++;
        return 1;
    }
    case HostApiCode::leaveModalDialog: {
        std::lock_guard<std::mutex> guard(lock);
        if (modal > 0)
            modal--;
        return 1;
    }
    case HostApiCode::registerWindowEntryByGuid:
    case HostApiCode::registerWindowEntryByGroup: {
        WindowEntry entry{};
        if (message == HostApiCode::registerWindowEntryByGuid)
            entry.guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        else
            entry.group = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        entry.description = textOf(dispatchArgument<const char *>(arguments, argumentCount, 1));
        entry.container = textOf(dispatchArgument<const char *>(arguments, argumentCount, 2));
        entry.flag = dispatchArgument<int32_t>(arguments, argumentCount, 3);
        std::lock_guard<std::mutex> guard(lock);
        int32_t handle = nextWindowHandle++;
        windows[handle] = std::move(entry);
        dispatchResult<int32_t>(result, handle);
        return 1;
    }
    case HostApiCode::deregisterWindowEntry: {
        std::lock_guard<std::mutex> guard(lock);
        windows.erase(dispatchArgument<int32_t>(arguments, argumentCount, 0));
        return 1;
    }
    case HostApiCode::notifyFileAdded:
    case HostApiCode::notifyFileRemoved:
        parts.console.detail(
            std::string(message == HostApiCode::notifyFileAdded ? "File added: " : "File removed: ") +
            textOf(dispatchArgument<const char *>(arguments, argumentCount, 0)));
        return 1;
    default:
        return 0;
    }
}

} // namespace host
