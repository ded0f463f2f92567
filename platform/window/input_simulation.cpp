// Simulated input goes to the window system that made the window.
#include "platform/window/input_simulation.h"

#include "platform/window/window_backend.h"

namespace platform {

// The backend is asked for afresh on each call, so nothing is kept here between events. The point
// is passed on unconverted.
void simulatePointerMove(Window &window, Point point) {
    activeWindowBackend().simulatePointerMove(window, point);
}

void simulatePointerPress(Window &window, Point point, PointerButton button) {
    activeWindowBackend().simulatePointerPress(window, point, button);
}

void simulatePointerRelease(Window &window, Point point, PointerButton button) {
    activeWindowBackend().simulatePointerRelease(window, point, button);
}

void simulateKey(Window &window, Key key, std::string_view text) {
    activeWindowBackend().simulateKey(window, key, text);
}

// The text goes over whole; splitting it into key presses is left to the backend.
void simulateText(Window &window, std::string_view utf8) {
    activeWindowBackend().simulateText(window, utf8);
}

// The id is not checked here; the backend decides whether such a timer runs.
void simulateTimer(Window &window, int id) {
    activeWindowBackend().simulateTimer(window, id);
}

} // namespace platform
