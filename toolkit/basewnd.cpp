/*
 * Joins a toolkit object to a platform window. Until init succeeds the object only stores its
 * state; afterwards the same calls also act on the window it owns. Platform events enter through
 * windowEvent and go out to the overridable hooks, while host messages enter through dispatch. A
 * notification travels through the target's dispatch and ends in its childEvent. The tooltip is a
 * small state machine over tipPending, tipShown and three timers, started by pointer moves.
 */
#include "toolkit/basewnd.h"

#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"
#include "toolkit/tooltip.h"

namespace {

// The hover time counts from the latest pointer move, since tooltipPointerMoved sets the timer
// again while a tip is pending.
constexpr int TIP_HOVER_MILLISECONDS = 350;
constexpr int TIP_LIFETIME_MILLISECONDS = 3000;
// windowEvent handles no leave event, so the tooltip logic finds out that the pointer has gone by
// asking at this interval.
constexpr int TIP_LEAVE_CHECK_MILLISECONDS = 100;

} // namespace

BaseWnd::BaseWnd() = default;

// User data and procedure are cleared before the window goes, so that fromOsWindow no longer finds
// this object and closing the window does not call into one whose subclass part is already
// destroyed.
BaseWnd::~BaseWnd() {
    tooltip.reset();
    if (window != nullptr) {
        window->setUserData(nullptr);
        window->setProcedure(nullptr);
        window.reset();
    }
}

int BaseWnd::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case WindowMessage::childEvent: {
        // The sender arrives as a Dispatchable. One that is not a BaseWnd becomes null here, so a
        // childEvent override must be ready for a null child.
        auto *child = dynamic_cast<BaseWnd *>(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0));
        dispatchResult<int32_t>(result,
                                childEvent(child, dispatchArgument<int32_t>(arguments, argumentCount, 1),
                                           dispatchArgument<int32_t>(arguments, argumentCount, 2),
                                           dispatchArgument<int32_t>(arguments, argumentCount, 3)));
        return 1;
    }
    case WindowMessage::getNotifyId:
        dispatchResult<int32_t>(result, notifyId);
        return 1;
    case HostWindowCode::attachToContainer:
        dispatchResult<int32_t>(result, init(static_cast<platform::Window *>(
                                            dispatchArgument<void *>(arguments, argumentCount, 0))));
        return 1;
    case HostWindowCode::getOsWindow:
        dispatchResult<void *>(result, window.get());
        return 1;
    case HostWindowCode::getPreference:
        dispatchResult<int32_t>(result,
                                getPreference(dispatchArgument<int32_t>(arguments, argumentCount, 0)));
        return 1;
    default:
        return 0;
    }
}

// The parent is stored only after the checks pass, so a refused call leaves an earlier setParent
// in force.
int BaseWnd::init(BaseWnd *newParent) {
    if (window != nullptr || newParent == nullptr || newParent->window == nullptr)
        return 0;
    parent = newParent;
    return attach(newParent->window.get());
}

// Leaves the toolkit parent as it was. If there is none and no notify target is set, notify
// answers 0 and the render ratio falls back to 1.0.
int BaseWnd::init(platform::Window *container) {
    if (window != nullptr || container == nullptr)
        return 0;
    return attach(container);
}

// The window is made hidden and shown only once its user data is set, so a lookup by screen point
// can already lead back to this object when it appears. onInit runs last because overrides may
// need the live window; its answer is not used.
int BaseWnd::attach(platform::Window *osParent) {
    platform::WindowOptions options;
    options.parent = osParent;
    options.className = "BaseWnd";
    options.rect = pendingRect;
    options.visible = false;
    window = std::make_unique<platform::Window>(options, static_cast<platform::WindowProcedure *>(this));
    // The cast fixes which base address goes into the void pointer. This class has two bases, and
    // fromOsWindow casts back to Dispatchable, so storing plain this or the other base could give
    // a wrong address.
    window->setUserData(static_cast<Dispatchable *>(this));
    window->show();
    onInit();
    return 1;
}

BaseWnd *BaseWnd::fromOsWindow(platform::Window *osWindow) {
    if (osWindow == nullptr)
        return nullptr;
    return dynamic_cast<BaseWnd *>(static_cast<Dispatchable *>(osWindow->userData()));
}

void BaseWnd::setName(const char *text) {
    name.setValue(text);
    invalidate();
}

void BaseWnd::setPreference(int code, int32_t value) {
    // The codes start at 2, so the index is the code less 2: maximumWidth, 6, is slot 4, which
    // starts at -1 for no maximum.
    if (code >= SizePreference::suggestedWidth && code <= SizePreference::maximumHeight)
        preferences[code - SizePreference::suggestedWidth] = value;
}

int32_t BaseWnd::getPreference(int code) const {
    if (code >= SizePreference::suggestedWidth && code <= SizePreference::maximumHeight)
        return preferences[code - SizePreference::suggestedWidth];
    return 0;
}

void BaseWnd::setRenderRatio(double ratio) {
    ownRatio = ratio;
    hasOwnRatio = true;
}

// Climbs the parents until one has its own ratio. With 2.0 set on a grandparent and nothing below
// it, the grandchild answers 2.0, and a later change there is seen at once because nothing is
// cached.
double BaseWnd::getRenderRatio() const {
    if (hasOwnRatio)
        return ownRatio;
    return parent != nullptr ? parent->getRenderRatio() : 1.0;
}

int BaseWnd::notify(int code, int32_t p1, int32_t p2) {
    // An explicit target replaces the parent rather than adding to it. Neither pointer is owned,
    // so the target must outlive this window or be reset first.
    BaseWnd *target = notifyTarget != nullptr ? notifyTarget : parent;
    if (target == nullptr)
        return 0;
    return dispatchCall<int32_t>(target, WindowMessage::childEvent, 0, static_cast<Dispatchable *>(this),
                                 static_cast<int32_t>(code), p1, p2);
}

int BaseWnd::childEvent(BaseWnd *, int, int32_t, int32_t) {
    return 0;
}

// Does nothing before the window exists and the request is not kept, so a subclass should start
// its timers from onInit or later.
void BaseWnd::setTimer(int id, int milliseconds) {
    if (window != nullptr)
        window->setTimer(id, milliseconds);
}

void BaseWnd::killTimer(int id) {
    if (window != nullptr)
        window->killTimer(id);
}

void BaseWnd::resize(const platform::Rect &rect) {
    pendingRect = rect;
    if (window != nullptr)
        window->setRect(rect);
}

platform::Rect BaseWnd::getWindowRect() const {
    return window != nullptr ? window->rect() : pendingRect;
}

// A rectangle with negative width or height gives 0 for that side, so callers never get a negative
// size from here.
platform::Rect BaseWnd::getClientRect() const {
    platform::Rect own = getWindowRect();
    return {0, 0, own.width() > 0 ? own.width() : 0, own.height() > 0 ? own.height() : 0};
}

void BaseWnd::invalidate() {
    if (window != nullptr)
        window->invalidate();
}

// Asks the host which window is at the pointer instead of comparing rectangles, so a window lying
// on top makes this false. Both sides are compared as Dispatchable pointers, the form in which the
// host knows windows.
bool BaseWnd::isPointerOver() const {
    if (api == nullptr)
        return false;
    platform::Point screen = platform::Window::pointerPosition();
    HostPoint point{screen.x, screen.y};
    return api->windowAtPoint(&point) == static_cast<const Dispatchable *>(this);
}

void BaseWnd::capturePointer() {
    if (window != nullptr)
        window->capturePointer();
}

void BaseWnd::releasePointer() {
    if (window != nullptr)
        window->releasePointer();
}

bool BaseWnd::hasPointerCapture() const {
    return window != nullptr && window->hasPointerCapture();
}

void BaseWnd::windowEvent(platform::Window &, const platform::WindowEvent &event) {
    using platform::WindowEventType;
    switch (event.type) {
    case WindowEventType::paint:
        onPaint(*event.canvas);
        break;
    case WindowEventType::resize:
        onResize();
        break;
    case WindowEventType::pointerMove:
        tooltipPointerMoved();
        onMouseMove(event.point.x, event.point.y);
        break;
    case WindowEventType::pointerEnter:
        // A new visit: its tip may show again once the last one is gone.
        if (!tipPending && tooltip == nullptr)
            tipShown = false;
        break;
    case WindowEventType::pointerPress:
        if (event.button == platform::PointerButton::left)
            onLeftButtonDown(event.point.x, event.point.y);
        else if (event.button == platform::PointerButton::right)
            onRightButtonDown(event.point.x, event.point.y);
        break;
    case WindowEventType::pointerRelease:
        if (event.button == platform::PointerButton::left)
            onLeftButtonUp(event.point.x, event.point.y);
        break;
    // A key the focused window leaves alone goes on to its parents.
    case WindowEventType::keyDown:
        // The loop variable hides the member called window and walks toolkit windows, starting
        // with this one. The first hook to answer nonzero ends the walk.
        for (BaseWnd *window = this; window != nullptr; window = window->parent)
            if (window->onKeyDown(event.key) != 0)
                break;
        break;
    case WindowEventType::character:
        for (BaseWnd *window = this; window != nullptr; window = window->parent)
            if (window->onChar(event.character) != 0)
                break;
        break;
    case WindowEventType::timer:
        // These three ids belong to the tooltip logic and do not reach timerCallback, so a
        // subclass must choose others for its own timers.
        if (event.timerId == TooltipTimer::hover || event.timerId == TooltipTimer::lifetime ||
            event.timerId == TooltipTimer::leaveCheck)
            tooltipTimer(event.timerId);
        else
            timerCallback(event.timerId);
        break;
    case WindowEventType::posted:
        onPostedMessage(event.message, event.param1, event.param2);
        break;
    case WindowEventType::destroy:
        tooltip.reset();
        onDestroy();
        break;
    default:
        break;
    }
}

// The first move over the window starts the hover timer and later ones set it again, so the tip
// waits for the pointer to rest. Once tipShown is set, further moves do nothing until the visit
// ends.
void BaseWnd::tooltipPointerMoved() {
    if (tip.isempty() || !isPointerOver())
        return;
    if (!tipPending && !tipShown) {
        setTimer(TooltipTimer::hover, TIP_HOVER_MILLISECONDS);
        tipPending = true;
    } else if (tipPending) {
        setTimer(TooltipTimer::hover, TIP_HOVER_MILLISECONDS);
    }
}

void BaseWnd::tooltipTimer(int id) {
    switch (id) {
    case TooltipTimer::hover:
        killTimer(TooltipTimer::hover);
        tipPending = false;
        // Set even if the pointer has already gone and no tip is made; the leave check started
        // below then clears it. With the pointer at rest the tip appears after 350 ms and is taken
        // down 3000 ms later, or at the first 100 ms check that finds the pointer elsewhere.
        tipShown = true;
        if (isPointerOver()) {
            tooltip = std::make_unique<Tooltip>(tip.getValueSafe());
            setTimer(TooltipTimer::lifetime, TIP_LIFETIME_MILLISECONDS);
        }
        setTimer(TooltipTimer::leaveCheck, TIP_LEAVE_CHECK_MILLISECONDS);
        break;
    case TooltipTimer::leaveCheck:
        if (!isPointerOver()) {
            killTimer(TooltipTimer::hover);
            killTimer(TooltipTimer::leaveCheck);
            tipPending = false;
            tipShown = false;
            removeTooltip();
        }
        break;
    // tipShown stays set when the time runs out, which keeps the tip from coming back while the
    // pointer remains. The next pointerEnter clears it.
    case TooltipTimer::lifetime:
        killTimer(TooltipTimer::lifetime);
        killTimer(TooltipTimer::leaveCheck);
        removeTooltip();
        break;
    default:
        break;
    }
}

void BaseWnd::removeTooltip() {
    tooltip.reset();
}
