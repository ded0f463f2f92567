// Input as the window system delivers it, for tests and demos: each call builds the system's own
// event and sends it through the normal path, so capture, focus and the character that follows a
// key-down behave as for a person at the keyboard. Event-loop thread only.
#pragma once

#include <string_view>

#include "platform/platform_api.h"
#include "platform/window/window.h"

namespace platform {

// Points are the target window's client coordinates; while another window holds the pointer
// capture, the event goes to that window (in its own client coordinates). When the pointer comes
// to another window than the one it was last over, that one hears it leave and the new one hears
// it enter.
PLATFORM_API void simulatePointerMove(Window &window, Point point);
PLATFORM_API void simulatePointerPress(Window &window, Point point,
                                       PointerButton button = PointerButton::left);
PLATFORM_API void simulatePointerRelease(Window &window, Point point,
                                         PointerButton button = PointerButton::left);
// A key press (and release) on the window; text is what the key types, if anything.
PLATFORM_API void simulateKey(Window &window, Key key, std::string_view text = {});
// Characters typed, each as a key press with its text.
PLATFORM_API void simulateText(Window &window, std::string_view utf8);
// The timer with this id fires now, as if its period had passed; nothing happens when it is not
// running.
PLATFORM_API void simulateTimer(Window &window, int id);

} // namespace platform
