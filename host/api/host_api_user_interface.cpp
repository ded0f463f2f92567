// HostApi: the main window object, message boxes, modal brackets, window entries, file-name
// notices and the window system: opening component windows (4252), the window at a screen point
// (5000) and the tooltip brackets (7200, 7210), which stay unanswered without the windowed mode.
#include "host/api/host_api.h"
#include "host/api/host_message_box.h"

#include <cstring>

#include "platform/messagebox/message_box.h"
#include "platform/window/event_loop.h"
#include "platform/window/window.h"
#include "runtime/dispatchtext.h"

namespace host {

namespace {

// The component window under a screen point: the innermost platform window there that stands for
// a component's window (its user data), or null.
Dispatchable *componentWindowAt(const HostPoint *point) {
    // Windows are looked up only on the event loop's own thread; a call from another thread, or
    // while the loop is not running, gets null.
    if (point == nullptr || !platform::eventLoopRunning() || !platform::onEventLoopThread())
        return nullptr;
    // The walk goes outward from the innermost window, so a child without user data yields the
    // nearest ancestor that has some. The cast below requires user data to be either null or a
    // Dispatchable pointer.
    for (platform::Window *window = platform::Window::atScreenPoint({point->x, point->y}); window != nullptr;
         window = window->parent())
        if (window->userData() != nullptr)
            return static_cast<Dispatchable *>(window->userData());
    return nullptr;
}

} // namespace

// Passing null withdraws the window system: the main window's handle becomes null with it, and the
// toggle, window lookup and tooltip messages go unanswered. The pointer is kept, so the system
// must stay alive until it is replaced or withdrawn.
void HostApiObject::setWindowSystem(WindowSystem *system) {
    std::lock_guard<std::mutex> guard(lock);
    windowSystem = system;
    mainWindow.handle = system != nullptr ? system->mainWindowHandle() : nullptr;
}

int HostApiObject::userInterface(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case HostApiCode::getMainWindow:
        dispatchResult<Dispatchable *>(result, &mainWindow);
        return 1;
    case HostApiCode::messageBox: {
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
        const char *title = dispatchArgument<const char *>(arguments, argumentCount, 1);
        int32_t buttons = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        // Buttons are translated on the way in and the answer on the way out. For example, 12 (yes
        // and no) shows a Yes/No box with No as the default, and pressing Yes answers 4. The
        // host's lock is not held here, so an open box does not block messages that need it.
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
        // An unmatched leave is ignored, because a negative count would swallow the next enter.
        if (modal > 0)
            modal--;
        return 1;
    }
    case HostApiCode::registerWindowEntryByGuid:
    case HostApiCode::registerWindowEntryByGroup: {
        // Only one of guid and group is filled from argument 0; the other keeps its initial value.
        WindowEntry entry{};
        if (message == HostApiCode::registerWindowEntryByGuid)
            entry.guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        else
            entry.group = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        entry.description = textOf(dispatchArgument<const char *>(arguments, argumentCount, 1));
        entry.container = textOf(dispatchArgument<const char *>(arguments, argumentCount, 2));
        entry.flag = dispatchArgument<int32_t>(arguments, argumentCount, 3);
        // The entry is complete before the lock is taken, so the lock covers just the handle
        // number and the map. Handles count upward and are not reused after an entry is removed.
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
    case HostApiCode::toggleWindowByGuid: {
        // Returning 0 leaves the message unanswered and the result unwritten, which differs from
        // an answered message whose result is 0.
        if (windowSystem == nullptr || !platform::onEventLoopThread())
            return 0;
        GUID guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        dispatchResult<int32_t>(result, windowSystem->toggleWindow(guid) ? 1 : 0);
        return 1;
    }
    case HostApiCode::windowAtPoint:
        // Unlike the toggle, a call from the wrong thread is still answered here, with a null
        // window from componentWindowAt.
        if (windowSystem == nullptr)
            return 0;
        dispatchResult<Dispatchable *>(
            result, componentWindowAt(dispatchArgument<const HostPoint *>(arguments, argumentCount, 0)));
        return 1;
    case HostApiCode::beginTooltip:
    case HostApiCode::endTooltip:
        if (windowSystem == nullptr || !platform::onEventLoopThread())
            return 0;
        if (message == HostApiCode::beginTooltip)
            windowSystem->beginTooltip();
        else
            windowSystem->endTooltip();
        return 1;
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
