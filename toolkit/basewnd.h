// BaseWnd: every toolkit window. It is a Dispatchable toward the host's window system, owns a
// platform window once initialised (attached to its parent), paints itself, hears pointer, key
// and timer events through overridable hooks, sends notifications to its owner and shows its
// tooltip.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/surface/surface.h"
#include "platform/window/window.h"
#include "runtime/dispatchable.h"
#include "runtime/runtime_string.h"

class Tooltip;

// Window messages of a toolkit window's Dispatchable.
namespace WindowMessage {
enum : int {
    childEvent = 1200,  // child, code, p1, p2 -> integer
    getNotifyId = 4700, // -> notifyId
};
} // namespace WindowMessage

// Size preference codes of setPreference.
namespace SizePreference {
enum : int {
    suggestedWidth = 2,
    suggestedHeight = 3,
    minimumWidth = 4,
    minimumHeight = 5,
    maximumWidth = 6,  // -1: no maximum
    maximumHeight = 7, // -1: no maximum
};
} // namespace SizePreference

// Timer ids the tooltip logic uses.
namespace TooltipTimer {
enum : int { hover = 1601, lifetime = 1602, leaveCheck = 1603 };
}

class BaseWnd : public Dispatchable, private platform::WindowProcedure {
  public:
    BaseWnd();
    virtual ~BaseWnd();
    BaseWnd(const BaseWnd &) = delete;
    BaseWnd &operator=(const BaseWnd &) = delete;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // Attaches the window to an initialised toolkit parent (a child window inside it) and runs
    // the initialisation hook. Answers 1, or 0 when already initialised or the parent is not.
    int init(BaseWnd *parent);
    // Attaches the window inside a platform window (a host container), as its child.
    int init(platform::Window *container);
    bool isInited() const { return window != nullptr; }

    // The parent without attaching (a layout window hands its later children their parent so).
    void setParent(BaseWnd *newParent) { parent = newParent; }
    BaseWnd *getParent() const { return parent; }
    platform::Window *getOsWindow() const { return window.get(); }
    // The toolkit window behind a platform window, or null.
    static BaseWnd *fromOsWindow(platform::Window *osWindow);

    void setName(const char *text);
    const char *getName() const { return name.getValueSafe(); }
    void setTip(const char *text) { tip.setValue(text); }
    const char *getTip() const { return tip.getValueSafe(); }
    void setNotifyId(int32_t id) { notifyId = id; }
    int32_t getNotifyId() const { return notifyId; }
    void setNotifyTarget(BaseWnd *target) { notifyTarget = target; }
    BaseWnd *getNotifyTarget() const { return notifyTarget; }

    // Codes 2..7 (SizePreference); any other code is ignored (and reads as 0).
    void setPreference(int code, int32_t value);
    int32_t getPreference(int code) const;

    // The window's own scale when one was set, else its parent's, else 1.0.
    void setRenderRatio(double ratio);
    double getRenderRatio() const;
    // True when the window scales its own content (every window by default): a layout window
    // then leaves its rules unscaled for it.
    virtual bool handleRatio() const { return true; }

    // Delivers childEvent(this, code, p1, p2) to the notify target, else to the parent; 0 when
    // there is neither.
    int notify(int code, int32_t p1 = 0, int32_t p2 = 0);
    // Heard from a child (or a window that names this one its target); answers the child.
    virtual int childEvent(BaseWnd *child, int code, int32_t p1, int32_t p2);

    void setTimer(int id, int milliseconds);
    void killTimer(int id);

    // Position and size in the parent's client coordinates. Before initialisation the rectangle
    // is kept and used when the window is made.
    void resize(const platform::Rect &rect);
    platform::Rect getWindowRect() const;
    // The area children and painting use: 0, 0, width, height unless a subclass takes a part.
    virtual platform::Rect getClientRect() const;
    void invalidate();

    // True when the host's window at the pointer's screen position (host operation 5000) is
    // this window.
    bool isPointerOver() const;

  protected:
    // Hooks. onInit runs once the window is attached; an override runs the base first. A key or
    // character hook that answers 0 leaves the input to the parent's hook.
    virtual int onInit() { return 1; }
    virtual int onResize() { return 1; }
    virtual int onPaint(platform::Surface &) { return 1; }
    virtual void onDestroy() {}
    virtual int onMouseMove(int, int) { return 0; }
    virtual int onLeftButtonDown(int, int) { return 0; }
    virtual int onLeftButtonUp(int, int) { return 0; }
    virtual int onRightButtonDown(int, int) { return 0; }
    virtual int onKeyDown(platform::Key) { return 0; }
    virtual int onChar(char32_t) { return 0; }
    virtual void timerCallback(int) {}
    virtual int onPostedMessage(int, int64_t, int64_t) { return 0; }

    void capturePointer();
    void releasePointer();
    bool hasPointerCapture() const;

  private:
    void windowEvent(platform::Window &osWindow, const platform::WindowEvent &event) override;
    int attach(platform::Window *osParent);
    void tooltipPointerMoved();
    void tooltipTimer(int id);
    void removeTooltip();

    String name;
    String tip;
    int32_t notifyId = 0;
    BaseWnd *notifyTarget = nullptr;
    BaseWnd *parent = nullptr;
    int32_t preferences[6] = {0, 0, 0, 0, -1, -1};
    double ownRatio = 0;
    bool hasOwnRatio = false;
    platform::Rect pendingRect;
    std::unique_ptr<platform::Window> window;
    bool tipPending = false;
    bool tipShown = false;
    std::unique_ptr<Tooltip> tooltip;
};
