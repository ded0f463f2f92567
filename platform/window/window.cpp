// Platform windows: each call goes to the window system module that made the window. The calls
// that need no window answer "no windows" while the module is not loaded.
#include "platform/window/window.h"

#include "platform/surface/surface.h"
#include "platform/window/window_backend.h"

namespace platform {

// Forwards window operations to the one loaded WindowBackend, passing the window itself along. The
// constructor makes this possible: requiredWindowBackend loads the module or aborts, so the
// pointer is set by the time a member function runs, and nothing clears it again. That is why
// activeWindowBackend can dereference it unchecked. The static queries have no window to vouch for
// the module, so they test loadedWindowBackend and fall back to an empty answer.
Window::Window(const WindowOptions &options, WindowProcedure *procedure) {
    WindowBackend &backend = requiredWindowBackend();
    // state() dereferences state_ without a check, so it is filled before openWindow is handed the
    // window.
    state_ = backend.makeWindowState(*this, options, procedure);
    backend.openWindow(*this, options);
    // The window is still hidden here; with visible false it stays so until the owner calls
    // show().
    if (options.visible)
        backend.show(*this);
}

Window::~Window() {
    // Runs while state_ is still held, since members go only after the destructor's body, so
    // procedures told of the destruction can still reach the state. A copy from sharedState() can
    // keep it alive longer.
    activeWindowBackend().destroyWindow(*this);
}

void Window::setProcedure(WindowProcedure *procedure) {
    activeWindowBackend().setProcedure(*this, procedure);
}
void Window::setUserData(void *data) {
    activeWindowBackend().setUserData(*this, data);
}
void *Window::userData() const {
    return activeWindowBackend().userData(*this);
}
Window *Window::parent() const {
    return activeWindowBackend().parent(*this);
}
const std::string &Window::className() const {
    return activeWindowBackend().className(*this);
}
void Window::setCaption(const std::string &caption) {
    activeWindowBackend().setCaption(*this, caption);
}
std::string Window::caption() const {
    return activeWindowBackend().caption(*this);
}
void Window::setRect(const Rect &rect) {
    activeWindowBackend().setRect(*this, rect);
}
Rect Window::rect() const {
    return activeWindowBackend().rect(*this);
}
Rect Window::clientRect() const {
    return activeWindowBackend().clientRect(*this);
}
void Window::show() {
    activeWindowBackend().show(*this);
}
void Window::hide() {
    activeWindowBackend().hide(*this);
}
bool Window::isVisible() const {
    return activeWindowBackend().isVisible(*this);
}
void Window::invalidate() {
    // The acquire load in activeWindowBackend pairs with the release store made on loading, so a
    // call from another thread sees a fully set-up backend. post and requestClose rely on the
    // same.
    activeWindowBackend().invalidate(*this);
}
void Window::updateNow() {
    activeWindowBackend().updateNow(*this);
}
void Window::setTimer(int id, int milliseconds) {
    activeWindowBackend().setTimer(*this, id, milliseconds);
}
void Window::killTimer(int id) {
    activeWindowBackend().killTimer(*this, id);
}
bool Window::hasTimer(int id) const {
    return activeWindowBackend().hasTimer(*this, id);
}
int Window::timerInterval(int id) const {
    return activeWindowBackend().timerInterval(*this, id);
}
void Window::capturePointer() {
    activeWindowBackend().capturePointer(*this);
}
void Window::releasePointer() {
    activeWindowBackend().releasePointer(*this);
}
bool Window::hasPointerCapture() const {
    return activeWindowBackend().hasPointerCapture(*this);
}
void Window::setFocus() {
    activeWindowBackend().setFocus(*this);
}
bool Window::hasFocus() const {
    return activeWindowBackend().hasFocus(*this);
}
Point Window::clientToScreen(Point point) const {
    return activeWindowBackend().clientToScreen(*this, point);
}
Point Window::screenToClient(Point point) const {
    return activeWindowBackend().screenToClient(*this, point);
}
void Window::post(int message, int64_t param1, int64_t param2) {
    activeWindowBackend().post(*this, message, param1, param2);
}
void Window::requestClose() {
    activeWindowBackend().requestClose(*this);
}
Surface Window::grab() const {
    return activeWindowBackend().grab(*this);
}
void *Window::nativeHandle() const {
    return activeWindowBackend().nativeHandle(*this);
}

Window *Window::pointerCapture() {
    WindowBackend *backend = loadedWindowBackend();
    // Null is also the true answer before loading: making a window loads the module, so no window
    // can hold the capture yet.
    return backend != nullptr ? backend->pointerCapture() : nullptr;
}

Window *Window::atScreenPoint(Point screenPoint) {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr ? backend->atScreenPoint(screenPoint) : nullptr;
}

Window *Window::findTopLevel(std::string_view className) {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr ? backend->findTopLevel(className) : nullptr;
}

Point Window::pointerPosition() {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr ? backend->pointerPosition() : Point{};
}

Size Window::primaryScreenSize() {
    WindowBackend *backend = loadedWindowBackend();
    // Asking does not load the module, so the size is empty, even where there is a screen, until
    // something else has loaded it.
    return backend != nullptr ? backend->primaryScreenSize() : Size{};
}

} // namespace platform
