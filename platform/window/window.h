// Platform windows: a tree of top-level and child windows. Each window hands what happens to it
// (paint, resize, pointer, keys, characters, timers, focus, posted messages, a close request,
// destruction) to its procedure as a WindowEvent.
//
// Windows are made, changed and destroyed on the event-loop thread. Only invalidate, post and
// requestClose may be called from other threads; they reach the event loop as queued calls and
// do nothing once the window is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform_api.h"
#include "platform/window/geometry.h"

namespace platform {

class Surface;
class Window;

enum class Key {
    none,
    escape,
    enter,
    tab,
    backspace,
    space,
    left,
    up,
    right,
    down,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    shift,
    control,
    alt,
    other, // a key with a character (letters, digits, punctuation) or one not listed here
};

enum class PointerButton { left, right, middle };

enum class WindowEventType {
    paint,          // canvas: the client area to draw into, cleared to transparent
    resize,         // size: the new client size
    pointerMove,    // point
    pointerPress,   // point, button
    pointerRelease, // point, button
    pointerEnter,   // the pointer came over the window
    pointerLeave,   // the pointer left it
    keyDown,        // key, and character when the key types one
    character,      // character typed (after its keyDown)
    timer,          // timerId
    focusIn,
    focusOut,
    posted,       // message, param1, param2
    closeRequest, // the user or requestClose asked to close; the owner decides
    destroy,      // the window is going; its children are already gone
};

struct WindowEvent {
    WindowEventType type = WindowEventType::paint;
    Point point; // pointer events, client coordinates
    PointerButton button = PointerButton::left;
    Key key = Key::none;
    char32_t character = 0;
    int timerId = 0;
    int message = 0;
    int64_t param1 = 0;
    int64_t param2 = 0;
    Size size;
    Surface *canvas = nullptr;
};

class WindowProcedure {
  public:
    virtual void windowEvent(Window &window, const WindowEvent &event) = 0;

  protected:
    ~WindowProcedure() = default;
};

struct WindowOptions {
    Window *parent = nullptr;  // null: a top-level window
    std::string className;     // found again with findTopLevel
    std::string caption;       // title of a top-level window
    Rect rect{0, 0, 100, 100}; // in the parent's client coordinates; screen coordinates when top-level
    bool visible = true;
};

class PLATFORM_API Window {
  public:
    // Needs a running event loop (initEventLoop).
    explicit Window(const WindowOptions &options, WindowProcedure *procedure = nullptr);
    // Sends destroy to the procedures of its child windows (innermost first), which are left
    // without a system window, then to its own.
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    void setProcedure(WindowProcedure *procedure);
    // A value of the owner's, for instance the object behind the window.
    void setUserData(void *data);
    void *userData() const;

    Window *parent() const;
    const std::string &className() const;
    void setCaption(const std::string &caption);
    std::string caption() const;

    // Position and size in the parent's client coordinates (screen coordinates when top-level).
    void setRect(const Rect &rect);
    Rect rect() const;
    // The client area: 0, 0, width, height.
    Rect clientRect() const;
    void show();
    void hide();
    bool isVisible() const;

    // Asks for a paint event soon. Safe from any thread.
    void invalidate();
    // Paints now if a paint is pending.
    void updateNow();

    // Sends a timer event with this id every milliseconds until killTimer; setting a running id again
    // restarts it.
    void setTimer(int id, int milliseconds);
    void killTimer(int id);
    bool hasTimer(int id) const;
    // The running timer's period in milliseconds, or -1 when the id is not running.
    int timerInterval(int id) const;

    // While a window holds the capture, every pointer event goes to it.
    void capturePointer();
    void releasePointer();
    bool hasPointerCapture() const;
    static Window *pointerCapture();

    void setFocus();
    bool hasFocus() const;

    Point clientToScreen(Point point) const;
    Point screenToClient(Point point) const;

    // Delivers a posted event with message and parameters later, on the event-loop thread. Safe
    // from any thread.
    void post(int message, int64_t param1 = 0, int64_t param2 = 0);
    // Delivers a closeRequest event later. Safe from any thread.
    void requestClose();

    // The window and its children as a person would see them, at 32 bits per pixel.
    Surface grab() const;

    // The innermost visible window under a screen point, or null.
    static Window *atScreenPoint(Point screenPoint);
    // The first top-level window with this class name, or null.
    static Window *findTopLevel(std::string_view className);
    // Where the pointer was last seen, in screen coordinates.
    static Point pointerPosition();
    // The size of the primary screen in pixels (0 x 0 without a window system).
    static Size primaryScreenSize();

    // The backend's own object for the window (a QWidget in the Qt backend), or null once it is
    // gone: for the host's windowed mode, which puts platform windows into its own widgets.
    void *nativeHandle() const;

    struct State;
    State &state() const { return *state_; }
    std::shared_ptr<State> sharedState() const { return state_; }

  private:
    std::shared_ptr<State> state_;
};

} // namespace platform
