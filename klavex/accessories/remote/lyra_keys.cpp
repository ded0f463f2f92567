/*
 * Decodes remote control reports into key codes and carries out each key. press offers a code
 * first to the player keys, which work without the control window, and then to the keys that need
 * it. The two groups share the repeat count: a number key stores it, and later seek, tempo and
 * volume keys use it as their step. Keys that change live values run inside the window's link,
 * whereas QuickMove only fetches its action there.
 */
#include "klavex/accessories/remote/lyra_keys.h"

#include <cstdlib>
#include <functional>

#include "klavex/accessories/control/control_window.h"
#include "klavex/playback/converter/display_links.h"
#include "platform/window/event_loop.h"
#include "platform/window/window.h"
#include "runtime/corehandle.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

namespace {

// Writes 1 into the host's playlist option when it was 0, else 0; no item: nothing.
void toggleHostOption(const char *name) {
    if (api == nullptr)
        return;
    Dispatchable *item = api->getCfgItemByGuid(HOST_PLAYLIST_CFGITEM_GUID);
    if (item == nullptr)
        return;
    // Starts out zeroed, so an item that writes nothing reads as an empty text, which counts as
    // off and is switched on.
    char value[256] = {};
    dispatchCall<int32_t>(item, CfgItemCode::getData, -1, name, static_cast<char *>(value),
                          static_cast<int32_t>(sizeof value));
    // Guarantees an end for strtol even if the whole buffer was filled.
    value[sizeof value - 1] = 0;
    bool wasOff = std::strtol(value, nullptr, 10) == 0;
    dispatchCall<int32_t>(item, CfgItemCode::setData, 0, name, wasOff ? "1" : "0");
}

// Asks the host's main window to close; it is looked up on the window thread, where windows live.
void closeHostWindow() {
    platform::postToEventLoop([] {
        if (platform::Window *window = platform::Window::findTopLevel(HOST_WINDOW_CLASS))
            window->requestClose();
    });
}

} // namespace

int32_t lyraKeyCode(const uint8_t *report, size_t length) {
    // Only six-byte reports that begin with 0 and 4 are decoded; byte 2 is not examined.
    if (report == nullptr || length != 6 || report[0] != 0 || report[1] != 4)
        return -1;
    // The low part is byte 5 less byte 3, and byte 4 supplies the bits above it. Bytes 3 to 5 of
    // 0x10, 0x02 and 0x35 give 0x25 | 0x200 = 0x225. If byte 5 is smaller than byte 3, the code is
    // negative.
    return (int32_t{report[5]} - int32_t{report[3]}) | (int32_t{report[4]} << 8);
}

LyraKeys::LyraKeys(CoreHandle &core, std::function<bool(int)> wait) : core(core), wait(std::move(wait)) {}

void LyraKeys::press(int32_t code) {
    if (!pressTransport(code))
        pressControlWindow(code);
}

bool LyraKeys::pressTransport(int32_t code) {
    switch (code) {
    case LyraKey::playOrStop:
        // Status 1 means stop; every other status presses play.
        core.userButton(core.getStatus() == 1 ? CoreButton::stop : CoreButton::play);
        return true;
    case LyraKey::play:
        core.userButton(CoreButton::play);
        return true;
    case LyraKey::pause:
        core.userButton(CoreButton::pause);
        return true;
    case LyraKey::stop:
        core.userButton(CoreButton::stop);
        return true;
    case LyraKey::previous:
    case LyraKey::next: {
        // With status 1 a press moves one entry whatever the repeat count is. Otherwise the button
        // is pressed repeat times, so a stored 5 moves five entries.
        int steps = core.getStatus() == 1 ? 1 : repeat;
        for (int step = 0; step < steps; step++)
            core.userButton(code == LyraKey::next ? CoreButton::next : CoreButton::previous);
        return true;
    }
    case LyraKey::seekBack:
        core.seek(core.getPosition() - repeat * SEEK_STEP_MILLISECONDS);
        return true;
    case LyraKey::seekForward:
        core.seek(core.getPosition() + repeat * SEEK_STEP_MILLISECONDS);
        return true;
    case LyraKey::shuffle:
        toggleHostOption("Shuffle");
        return true;
    case LyraKey::repeat:
        toggleHostOption("Repeat");
        return true;
    case LyraKey::info:
        remoteInfoRequest = true;
        return true;
    case LyraKey::userText:
        remoteUserTextRequest = true;
        return true;
    case LyraKey::quit:
        core.userButton(CoreButton::stop);
        // Playback has already been stopped by now. The host is asked to close only if wait
        // answers true, but the key counts as handled either way.
        if (wait(QUIT_DELAY_MILLISECONDS))
            closeHostWindow();
        return true;
    default:
        return false;
    }
}

bool LyraKeys::pressControlWindow(int32_t code) {
    for (int folder = 1; folder <= 4; folder++)
        if (code == LyraKey::QUICKMOVE_KEYS[folder - 1]) {
            // The move runs outside the window's link, so that the window's end never waits for it.
            auto move = ControlWindow::instance.withOr<std::function<void(int, bool)>>(
                {}, [](ControlWindow &window) { return window.quickMoveAction(); });
            // Without a live window, or with a window that has no QuickMove action, the key counts
            // as unhandled.
            if (!move)
                return false;
            move(folder, false); // the remote shows no error boxes
            return true;
        }
    // With no live window the answer is false, and even the number keys leave the repeat count
    // unchanged.
    return ControlWindow::instance.withOr(false, [&](ControlWindow &window) {
        for (int number = 1; number <= 10; number++)
            if (code == LyraKey::NUMBER_KEYS[number - 1]) {
                repeat = number;
                return true;
            }
        switch (code) {
        case LyraKey::tempoUp:
            // A stored count of 5 asks for five steps at once; the result is kept within range
            // where the live value is stepped.
            window.changeTempo(+repeat);
            return true;
        case LyraKey::tempoDown:
            window.changeTempo(-repeat);
            return true;
        case LyraKey::volumeUp:
            window.changeVolume(+repeat);
            return true;
        case LyraKey::volumeDown:
            window.changeVolume(-repeat);
            return true;
        case LyraKey::transposeUp:
            // Transposition ignores the repeat count and moves by one for each press.
            window.changeTranspose(+1);
            return true;
        case LyraKey::transposeDown:
            window.changeTranspose(-1);
            return true;
        case LyraKey::reset:
            window.resetAdjustments();
            return true;
        default:
            return false;
        }
    });
}
