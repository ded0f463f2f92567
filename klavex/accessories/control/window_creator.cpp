/*
 * Turns the host's numbered messages into calls that make, count and destroy the component's
 * windows. The shared dispatch unpacks the arguments and calls virtual methods; a creator
 * overrides either the pair that works by window type or the pair that works by GUID, and the
 * other pair keeps refusing. Creation raises the issued count and destroyWindow lowers it. A
 * content creator expects its windows back through destroyWindow before it is itself destroyed.
 */
#include "klavex/accessories/control/window_creator.h"

#include <cstring>

#include "klavex/accessories/control/control_window.h"
#include "klavex/accessories/control/gizmel_icon.h"
#include "klavex/display/console/window/console_window.h"
#include "klavex/display/rollview/roll_view.h"
#include "runtime/dispatchcall.h"
#include "runtime/std.h"

namespace {

constexpr const char *MODULE = "wndcreator";

// A GUID passed as four 32-bit words, in its memory order.
GUID guidFromWords(void **arguments, int argumentCount) {
    // The words are copied byte for byte, without reordering the GUID's fields. Only testGuid
    // receives its GUID this way; createByGuid takes it as a single argument.
    uint32_t words[4];
    for (int i = 0; i < 4; i++)
        words[i] = static_cast<uint32_t>(dispatchArgument<int32_t>(arguments, argumentCount, i));
    GUID guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

} // namespace

int WindowCreator::dispatch(int message, void *result, void **arguments, int argumentCount) {
    // The return value says only whether the message is known. The answer travels through result,
    // so a refused creation still returns 1, with null as its result.
    switch (message) {
    case WindowCreatorCode::testGuid:
        dispatchResult<int32_t>(result, testGuid(guidFromWords(arguments, argumentCount)));
        return 1;
    case WindowCreatorCode::createByGuid:
        dispatchResult<Dispatchable *>(
            result, createByGuid(dispatchArgument<GUID>(arguments, argumentCount, 0),
                                 dispatchArgument<Dispatchable *>(arguments, argumentCount, 1)));
        return 1;
    case WindowCreatorCode::testType:
        dispatchResult<int32_t>(result,
                                testType(dispatchArgument<const char *>(arguments, argumentCount, 0)));
        return 1;
    case WindowCreatorCode::createByType:
        dispatchResult<Dispatchable *>(
            result, createByType(dispatchArgument<const char *>(arguments, argumentCount, 0),
                                 dispatchArgument<Dispatchable *>(arguments, argumentCount, 1),
                                 dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    case WindowCreatorCode::destroyWindow:
        dispatchResult<int32_t>(result,
                                destroyWindow(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0)));
        return 1;
    case WindowCreatorCode::windowCount:
        dispatchResult<int32_t>(result, windowCount());
        return 1;
    default:
        return 0;
    }
}

int WindowCreator::destroyWindow(Dispatchable *window) {
    // Windows are handed out as Dispatchable pointers, so the cast finds the BaseWnd again, whose
    // virtual destructor runs the derived one. A null window deletes nothing.
    delete dynamic_cast<BaseWnd *>(window);
    // A window destroyed while none is issued (after the assertion) leaves the count at 0.
    if (issued > 0)
        issued--;
    return 1;
}

int IconCreator::testType(const char *type) {
    return type != nullptr && std::strcmp(type, GIZMEL_WINDOW_TYPE) == 0 ? 1 : 0;
}

Dispatchable *IconCreator::createByType(const char *type, Dispatchable *, int index) {
    // Only index 0 yields an icon; index 1 and above get null even for the right type.
    if (testType(type) == 0 || index != 0)
        return nullptr;
    issued++;
    return new GizmelIcon(window.guid, window.name, window.iconImage, window.hoverImage);
}

ContentCreator::~ContentCreator() {
    ASSERTPR_AT(issued == 0, "not all created windows were destroyed", MODULE, __LINE__);
}

int ContentCreator::testGuid(const GUID &guid) {
    return guid == window.guid ? 1 : 0;
}

Dispatchable *ContentCreator::createByGuid(const GUID &guid, Dispatchable *) {
    // The GUID is tested again here, so a caller need not have sent testGuid first.
    if (testGuid(guid) == 0 || make == nullptr)
        return nullptr;
    Dispatchable *created = make();
    if (created != nullptr)
        issued++;
    return created;
}

int ContentCreator::destroyWindow(Dispatchable *created) {
    // The check must precede the base call, which lowers the count: afterwards, a proper
    // destruction of the last window would leave 0 as well.
    ASSERT_AT(issued >= 1, MODULE, __LINE__);
    return WindowCreator::destroyWindow(created);
}

ControlWindowCreator::ControlWindowCreator()
    : ContentCreator(CONTROL_WINDOW, []() -> Dispatchable * { return new ControlWindow; }) {}

PianoRollWindowCreator::PianoRollWindowCreator()
    : ContentCreator(PIANO_ROLL_WINDOW, []() -> Dispatchable * { return new RollView; }) {}

SuperscanWindowCreator::SuperscanWindowCreator()
    : ContentCreator(SUPERSCAN_WINDOW, []() -> Dispatchable * { return new ConsoleWindow; }) {}
