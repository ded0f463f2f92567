/*
 * Plays the host for toolkit tests and records what the toolkit asks of it. The constructor
 * registers a setting item and a tooltip service, then captures debugger output, and each callback
 * gets this object back as its context pointer. Host messages arrive at dispatch, which answers
 * the window toggle and the window lookup itself and leaves the rest to TestHost. Tests then read
 * the recorded calls, texts and lines.
 */
#include "tests/toolkit/toolkit_test_host.h"

#include <algorithm>
#include <cstring>

#include "platform/debugoutput/debug_output.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "toolkit/tooltip.h"

// The host list gets the address of a member, and the factory and the output capture get this, so
// the object must stay at one address while they are in use.
ToolkitTestHost::ToolkitTestHost() {
    tooltipItem.guid = HOST_TOOLTIPS_CFGITEM_GUID;
    tooltipItem.name = "Enable tooltips";
    tooltipItem.value = "1";
    hostItems.push_back(&tooltipItem);
    tooltipFactory = std::make_unique<HostServiceFactory>(
        ServiceType::ttip, INVALID_GUID,
        [](void *context) -> Dispatchable * {
            auto *host = static_cast<ToolkitTestHost *>(context);
            auto *instance = new TooltipInstance;
            instance->host = host;
            // Raised here and lowered in the release callback, so the count is zero again once
            // each tooltip has been given back.
            host->liveTooltips++;
            return instance;
        },
        [](Dispatchable *instance, void *context) {
            static_cast<ToolkitTestHost *>(context)->liveTooltips--;
            delete static_cast<TooltipInstance *>(instance);
        },
        this);
    addHostService(tooltipFactory.get());
    platform::setDebugOutputCapture(
        [](const char *text, void *context) {
            static_cast<ToolkitTestHost *>(context)->debugLines.push_back(text);
        },
        this);
}

ToolkitTestHost::~ToolkitTestHost() {
    // The capture holds a raw pointer to this object; left in place, the next debug line would be
    // written into a destroyed vector.
    platform::setDebugOutputCapture(nullptr, nullptr);
}

int ToolkitTestHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message == HostApiCode::toggleWindowByGuid) {
        HostCall call;
        call.code = message;
        call.guid = dispatchArgument<GUID>(arguments, argumentCount, 0);
        calls.push_back(call);
        // Presence in shownWindows is the whole state. With an empty list, two calls for one GUID
        // answer 1 and then 0, leave the list empty again and record two calls.
        auto shown = std::find(shownWindows.begin(), shownWindows.end(), call.guid);
        bool nowShown = shown == shownWindows.end();
        if (nowShown)
            shownWindows.push_back(call.guid);
        else
            shownWindows.erase(shown);
        dispatchResult<int32_t>(result, nowShown ? 1 : 0);
        return 1;
    }
    if (message != HostApiCode::windowAtPoint)
        return TestHost::dispatch(message, result, arguments, argumentCount);
    // The window system's window under the point, as the toolkit window behind it.
    const HostPoint *point = dispatchArgument<const HostPoint *>(arguments, argumentCount, 0);
    Dispatchable *found = nullptr;
    if (point != nullptr)
        if (platform::Window *window = platform::Window::atScreenPoint({point->x, point->y}))
            found = static_cast<Dispatchable *>(window->userData());
    dispatchResult<Dispatchable *>(result, found);
    HostCall call;
    call.code = message;
    calls.push_back(call);
    return 1;
}

int ToolkitTestHost::SettingItem::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case CfgItemCode::getGuid:
        dispatchResult<GUID>(result, guid);
        return 1;
    case CfgItemCode::getData: {
        const char *asked = dispatchArgument<const char *>(arguments, argumentCount, 0);
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 1);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        // An empty value counts as a missing attribute and answers -1, as a wrong name does.
        if (asked == nullptr || name != asked || value.empty()) {
            dispatchResult<int32_t>(result, -1);
            return 1;
        }
        if (buffer != nullptr && size > 0) {
            // One byte is kept for the terminator. The answer below is the full length, not the
            // copied one: value "1" with size 1 leaves an empty string in the buffer and still
            // answers 1.
            size_t count = std::min(value.size(), static_cast<size_t>(size - 1));
            std::memcpy(buffer, value.data(), count);
            buffer[count] = 0;
        }
        dispatchResult<int32_t>(result, static_cast<int32_t>(value.size()));
        return 1;
    }
    default:
        return 0;
    }
}

int ToolkitTestHost::TooltipInstance::dispatch(int message, void *, void **arguments, int argumentCount) {
    if (message != TooltipServiceCode::showText)
        return 0;
    const char *text = dispatchArgument<const char *>(arguments, argumentCount, 0);
    // A null text is recorded as an empty string, so the list still counts the request.
    host->tooltipTexts.push_back(text != nullptr ? text : "");
    return 1;
}
