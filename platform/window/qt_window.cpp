// Platform windows on QWidget: every window is a WindowWidget whose Qt events become WindowEvents
// for the window's procedure.
#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "platform/surface/qt_surface_image.h"
#include "platform/window/qt_window_backend.h"
#include "platform/window/qt_window_state.h"

namespace platform {

namespace {

// Raw pointers: openWindow adds a window made without a parent, and destroyWindow takes it out
// before tearing its state down.
std::vector<Window::State *> topLevelWindows; // in the order made
// The window that has grabbed the pointer, or null. sendDestroyTree clears it when that window is
// destroyed.
Window::State *captureHolder = nullptr;
Point lastPointerPosition;

Point fromQPoint(const QPoint &point) {
    return {point.x(), point.y()};
}
QPoint toQPoint(Point point) {
    return QPoint(point.x, point.y);
}

// Other Qt buttons, and the NoButton that comes with a move, give left, so the result means
// something only for a press or release.
PointerButton buttonFromQt(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        return PointerButton::right;
    if (button == Qt::MiddleButton)
        return PointerButton::middle;
    return PointerButton::left;
}

void deliverPointer(Window::State *state, WindowEventType type, QMouseEvent *event) {
    notePointerPosition(fromQPoint(event->globalPosition().toPoint()));
    WindowEvent windowEvent;
    windowEvent.type = type;
    windowEvent.point = fromQPoint(event->position().toPoint());
    windowEvent.button = buttonFromQt(event->button());
    state->deliver(windowEvent);
}

// One key press becomes a key-down and then a character event for each printable code point of its
// text. Pressing "a" gives a key-down with character 'a' and one character event; Enter, whose
// text is a carriage return, gives the key-down alone.
void deliverKey(Window::State *state, QKeyEvent *event) {
    WindowEvent keyDown;
    keyDown.type = WindowEventType::keyDown;
    keyDown.key = keyFromQt(event->key());
    QString text = event->text();
    std::u32string characters;
    for (char32_t character : text.toUcs4())
        if (character >= 0x20 && character != 0x7F)
            characters.push_back(character);
    if (!characters.empty())
        keyDown.character = characters.front();
    state->deliver(keyDown);
    // The typed characters follow their key-down, as the system translates keys into characters.
    for (char32_t character : characters) {
        // The key-down or an earlier character may have destroyed the window, which clears widget;
        // the rest of the text is then dropped.
        if (!state->widget)
            return;
        WindowEvent typed;
        typed.type = WindowEventType::character;
        typed.character = character;
        state->deliver(typed);
    }
}

// Takes a window and its descendants out of use, deepest first: for a parent with one child, the
// child hears destroy before the parent does. The widgets themselves are not deleted here.
void sendDestroyTree(Window::State &state) {
    if (state.widget) {
        for (QObject *child : state.widget->children())
            if (auto *childWidget = dynamic_cast<WindowWidget *>(child);
                childWidget != nullptr && childWidget->state)
                sendDestroyTree(*childWidget->state);
    }
    if (captureHolder == &state)
        captureHolder = nullptr;
    if (state.widget) {
        for (auto [id, qtId] : state.timerById)
            state.widget->killTimer(qtId);
        // From here the widget's handlers find a null state, so events that Qt sends during the
        // destroy event or the deletion do not reach the procedure.
        state.widget->state = nullptr;
    }
    state.timerById.clear();
    state.intervalById.clear();
    state.idByQtTimer.clear();
    WindowEvent destroyed;
    destroyed.type = WindowEventType::destroy;
    state.deliver(destroyed);
    // Cleared last, so the procedure can still read the caption and rectangle during the destroy
    // event.
    state.widget = nullptr;
}

} // namespace

void notePointerPosition(Point screenPoint) {
    lastPointerPosition = screenPoint;
}

// The same teardown as in destroyWindow, but the widget is left undeleted and the owner and
// procedure stay set.
void detachWindowState(Window::State &state) {
    sendDestroyTree(state);
}

// The events made in this file all pass through here. destroyWindow clears both pointers, so
// events that come later are dropped.
void Window::State::deliver(const WindowEvent &event) {
    if (procedure != nullptr && owner != nullptr)
        procedure->windowEvent(*owner, event);
}

WindowWidget::WindowWidget(Window::State *state, QWidget *parent) : QWidget(parent), state(state) {
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // A child is not filled, so what its parent painted shows wherever the child draws nothing.
    if (parent == nullptr)
        setAutoFillBackground(true);
}

bool WindowWidget::event(QEvent *event) {
    // Tab and the other keys Qt keeps for focus moves belong to the window too.
    if (event->type() == QEvent::KeyPress && state != nullptr) {
        deliverKey(state, static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void WindowWidget::paintEvent(QPaintEvent *) {
    if (state == nullptr)
        return;
    QPainter painter(this);
    if (std::shared_ptr<PrimarySurface::Shared> primary = state->primary) {
        // The lock covers only the drawing of the frame and is released before the procedure gets
        // its paint event, so the procedure does not run under it. The frame is stretched to the
        // widget: 640 by 480 in a 1280 by 960 window is doubled.
        std::lock_guard<std::mutex> guard(primary->lock);
        if (!primary->frame.isNull())
            painter.drawImage(rect(), primary->frame.image()->image);
    }
    // The canvas is cleared only when the last paint drew on it, and drawn over the window only
    // when this paint did: a transparent canvas changes nothing, and the windows that show a
    // primary surface mostly draw nothing on top of it.
    Surface &canvas = state->canvas;
    // A canvas of the wrong size is replaced, not stretched. Either way the paint starts from a
    // transparent canvas, so a procedure must draw its whole picture every time.
    if (canvas.width() != width() || canvas.height() != height()) {
        canvas = Surface(width(), height(), 32);
        state->canvasClear = true;
    } else if (!state->canvasClear) {
        canvas.fill({0, 0, 0, 0});
        state->canvasClear = true;
    }
    if (canvas.isNull())
        return;
    // Read after the replacing or clearing above, so that neither is taken for drawing done by the
    // procedure.
    const uint64_t changesBefore = canvas.image()->changes;
    WindowEvent paint;
    paint.type = WindowEventType::paint;
    paint.canvas = &canvas;
    paint.size = {width(), height()};
    state->deliver(paint);
    if (canvas.image()->changes == changesBefore)
        return;
    state->canvasClear = false;
    painter.drawImage(0, 0, canvas.image()->image);
}

void WindowWidget::resizeEvent(QResizeEvent *) {
    if (state == nullptr)
        return;
    WindowEvent resized;
    resized.type = WindowEventType::resize;
    resized.size = {width(), height()};
    state->deliver(resized);
}

void WindowWidget::mouseMoveEvent(QMouseEvent *event) {
    if (state != nullptr)
        deliverPointer(state, WindowEventType::pointerMove, event);
}

void WindowWidget::mousePressEvent(QMouseEvent *event) {
    if (state != nullptr)
        deliverPointer(state, WindowEventType::pointerPress, event);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent *event) {
    if (state != nullptr)
        deliverPointer(state, WindowEventType::pointerRelease, event);
}

void WindowWidget::enterEvent(QEnterEvent *) {
    if (state == nullptr)
        return;
    WindowEvent entered;
    entered.type = WindowEventType::pointerEnter;
    state->deliver(entered);
}

void WindowWidget::leaveEvent(QEvent *) {
    if (state == nullptr)
        return;
    WindowEvent left;
    left.type = WindowEventType::pointerLeave;
    state->deliver(left);
}

void WindowWidget::timerEvent(QTimerEvent *event) {
    if (state == nullptr)
        return;
    // An id may be missing because its timer was killed or because setTimer did not start it.
    auto found = state->idByQtTimer.find(event->timerId());
    if (found == state->idByQtTimer.end())
        return;
    WindowEvent timer;
    timer.type = WindowEventType::timer;
    timer.timerId = found->second;
    state->deliver(timer);
}

void WindowWidget::focusInEvent(QFocusEvent *) {
    if (state == nullptr)
        return;
    WindowEvent focus;
    focus.type = WindowEventType::focusIn;
    state->deliver(focus);
}

void WindowWidget::focusOutEvent(QFocusEvent *) {
    if (state == nullptr)
        return;
    WindowEvent focus;
    focus.type = WindowEventType::focusOut;
    state->deliver(focus);
}

void WindowWidget::closeEvent(QCloseEvent *event) {
    // Closing is the owner's decision: it hears the request and destroys the window if it wants.
    event->ignore();
    if (state == nullptr)
        return;
    WindowEvent close;
    close.type = WindowEventType::closeRequest;
    state->deliver(close);
}

// Runs before openWindow, which reaches this state through window.state(). Until openWindow makes
// the widget, operations that need one do nothing or return a fallback.
std::shared_ptr<Window::State> QtWindowBackend::makeWindowState(Window &window, const WindowOptions &options,
                                                                WindowProcedure *procedure) {
    auto state = std::make_shared<Window::State>();
    state->owner = &window;
    state->procedure = procedure;
    state->parent = options.parent;
    state->className = options.className;
    return state;
}

void QtWindowBackend::openWindow(Window &window, const WindowOptions &options) {
    Window::State &state = window.state();
    QWidget *parentWidget = nullptr;
    if (options.parent != nullptr && options.parent->state().widget)
        parentWidget = options.parent->state().widget;
    // Qt deletes child widgets with their parent; a widget without a parent is deleted by
    // destroyWindow.
    auto *widget = new WindowWidget(&state, parentWidget);
    state.widget = widget;
    widget->setGeometry(options.rect.left, options.rect.top, options.rect.width(), options.rect.height());
    if (!options.caption.empty())
        widget->setWindowTitle(QString::fromStdString(options.caption));
    if (options.parent == nullptr)
        topLevelWindows.push_back(&state);
}

void QtWindowBackend::destroyWindow(Window &window) {
    Window::State &state = window.state();
    std::erase(topLevelWindows, &state);
    // Kept aside because sendDestroyTree clears state.widget. Deleting the widget deletes its
    // child widgets too, whose states are detached by then; deleting null does nothing.
    WindowWidget *widget = state.widget;
    sendDestroyTree(state);
    delete widget;
    // Cleared only now, since the destroy event needs both to be delivered.
    state.owner = nullptr;
    state.procedure = nullptr;
}

void QtWindowBackend::setProcedure(Window &window, WindowProcedure *procedure) {
    window.state().procedure = procedure;
}
void QtWindowBackend::setUserData(Window &window, void *data) {
    window.state().userData = data;
}
void *QtWindowBackend::userData(const Window &window) {
    return window.state().userData;
}
Window *QtWindowBackend::parent(const Window &window) {
    return window.state().parent;
}
const std::string &QtWindowBackend::className(const Window &window) {
    return window.state().className;
}

void QtWindowBackend::setCaption(Window &window, const std::string &caption) {
    if (WindowWidget *widget = window.state().widget)
        widget->setWindowTitle(QString::fromStdString(caption));
}

std::string QtWindowBackend::caption(const Window &window) {
    WindowWidget *widget = window.state().widget;
    return widget != nullptr ? widget->windowTitle().toStdString() : std::string();
}

void QtWindowBackend::setRect(Window &window, const Rect &rect) {
    if (WindowWidget *widget = window.state().widget)
        widget->setGeometry(rect.left, rect.top, std::max(0, rect.width()), std::max(0, rect.height()));
}

Rect QtWindowBackend::rect(const Window &window) {
    WindowWidget *widget = window.state().widget;
    if (widget == nullptr)
        return {};
    QRect geometry = widget->geometry();
    // Right and bottom lie one past the last pixel: x 10 and width 100 give 110, where
    // QRect::right() would give 109.
    return {geometry.x(), geometry.y(), geometry.x() + geometry.width(), geometry.y() + geometry.height()};
}

Rect QtWindowBackend::clientRect(const Window &window) {
    WindowWidget *widget = window.state().widget;
    if (widget == nullptr)
        return {};
    return {0, 0, widget->width(), widget->height()};
}

void QtWindowBackend::show(Window &window) {
    if (WindowWidget *widget = window.state().widget)
        widget->show();
}

void QtWindowBackend::hide(Window &window) {
    if (WindowWidget *widget = window.state().widget)
        widget->hide();
}

bool QtWindowBackend::isVisible(const Window &window) {
    WindowWidget *widget = window.state().widget;
    return widget != nullptr && widget->isVisible();
}

// Qt widgets may be touched only on the loop's thread, so a call from another thread is posted.
// The weak pointer lets the window go away before the call runs, which then does nothing. Several
// updates may end in one paint.
void QtWindowBackend::invalidate(Window &window) {
    if (onEventLoopThread()) {
        if (WindowWidget *widget = window.state().widget)
            widget->update();
        return;
    }
    std::weak_ptr<Window::State> weak = window.sharedState();
    postToEventLoop([weak] {
        if (std::shared_ptr<Window::State> state = weak.lock(); state && state->widget)
            state->widget->update();
    });
}

// For a visible widget repaint() runs paintEvent before it returns, whereas update() leaves it to
// the event loop.
void QtWindowBackend::updateNow(Window &window) {
    if (WindowWidget *widget = window.state().widget)
        widget->repaint();
}

void QtWindowBackend::setTimer(Window &window, int id, int milliseconds) {
    Window::State &state = window.state();
    if (!state.widget)
        return;
    // The old timer under this id goes first; otherwise its Qt id would stay in idByQtTimer and
    // both would fire as the same id.
    killTimer(window, id);
    int qtId = state.widget->startTimer(std::max(0, milliseconds));
    // Qt gives 0 when it cannot start a timer; the id then has no timer, as the old one is already
    // gone.
    if (qtId == 0)
        return;
    state.timerById[id] = qtId;
    state.intervalById[id] = milliseconds;
    state.idByQtTimer[qtId] = id;
}

void QtWindowBackend::killTimer(Window &window, int id) {
    Window::State &state = window.state();
    auto found = state.timerById.find(id);
    if (found == state.timerById.end())
        return;
    if (state.widget)
        state.widget->killTimer(found->second);
    // timerById is erased last because found points into it and still supplies the Qt id here.
    state.idByQtTimer.erase(found->second);
    state.intervalById.erase(id);
    state.timerById.erase(found);
}

bool QtWindowBackend::hasTimer(const Window &window, int id) {
    return window.state().timerById.count(id) != 0;
}

int QtWindowBackend::timerInterval(const Window &window, int id) {
    const Window::State &state = window.state();
    auto found = state.intervalById.find(id);
    return found == state.intervalById.end() ? -1 : found->second;
}

void QtWindowBackend::capturePointer(Window &window) {
    Window::State &state = window.state();
    if (!state.widget)
        return;
    if (captureHolder != nullptr && captureHolder != &state && captureHolder->widget)
        captureHolder->widget->releaseMouse();
    state.widget->grabMouse();
    captureHolder = &state;
}

void QtWindowBackend::releasePointer(Window &window) {
    Window::State &state = window.state();
    if (captureHolder != &state)
        return;
    if (state.widget)
        state.widget->releaseMouse();
    captureHolder = nullptr;
}

bool QtWindowBackend::hasPointerCapture(const Window &window) {
    return captureHolder == &window.state();
}

Window *QtWindowBackend::pointerCapture() {
    return captureHolder != nullptr ? captureHolder->owner : nullptr;
}

void QtWindowBackend::setFocus(Window &window) {
    WindowWidget *widget = window.state().widget;
    if (widget == nullptr)
        return;
    // In Qt a widget gets the keyboard focus only once its window is active.
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

bool QtWindowBackend::hasFocus(const Window &window) {
    WindowWidget *widget = window.state().widget;
    return widget != nullptr && widget->hasFocus();
}

Point QtWindowBackend::clientToScreen(const Window &window, Point point) {
    WindowWidget *widget = window.state().widget;
    return widget != nullptr ? fromQPoint(widget->mapToGlobal(toQPoint(point))) : point;
}

Point QtWindowBackend::screenToClient(const Window &window, Point point) {
    WindowWidget *widget = window.state().widget;
    return widget != nullptr ? fromQPoint(widget->mapFromGlobal(toQPoint(point))) : point;
}

// Delivery waits for the event loop even when called on its thread. A message is dropped if the
// window's widget is gone by then; the locked pointer keeps the state alive through the delivery.
void QtWindowBackend::post(Window &window, int message, int64_t param1, int64_t param2) {
    std::weak_ptr<Window::State> weak = window.sharedState();
    postToEventLoop([weak, message, param1, param2] {
        std::shared_ptr<Window::State> state = weak.lock();
        if (!state || !state->widget)
            return;
        WindowEvent posted;
        posted.type = WindowEventType::posted;
        posted.message = message;
        posted.param1 = param1;
        posted.param2 = param2;
        state->deliver(posted);
    });
}

// Only asks: the window stays open unless its procedure destroys it. The widget's closeEvent is
// not involved.
void QtWindowBackend::requestClose(Window &window) {
    std::weak_ptr<Window::State> weak = window.sharedState();
    postToEventLoop([weak] {
        std::shared_ptr<Window::State> state = weak.lock();
        if (!state || !state->widget)
            return;
        WindowEvent close;
        close.type = WindowEventType::closeRequest;
        state->deliver(close);
    });
}

Surface QtWindowBackend::grab(const Window &window) {
    WindowWidget *widget = window.state().widget;
    if (widget == nullptr)
        return {};
    // grab() renders the widget and its children through paintEvent, so the procedure gets a paint
    // event during this call.
    return surfaceFromQImage(widget->grab().toImage().convertToFormat(QImage::Format_ARGB32));
}

Window *QtWindowBackend::atScreenPoint(Point screenPoint) {
    // The window made last lies on top.
    for (auto top = topLevelWindows.rbegin(); top != topLevelWindows.rend(); ++top) {
        WindowWidget *widget = (*top)->widget;
        if (widget == nullptr || !widget->isVisible())
            continue;
        QPoint local = widget->mapFromGlobal(toQPoint(screenPoint));
        if (!widget->rect().contains(local))
            continue;
        // childAt gives the deepest visible child, which need not be a WindowWidget; the climb
        // ends at the latest at widget itself. A null hit means that no child is there and the
        // top-level window itself was hit.
        QWidget *hit = widget->childAt(local);
        while (hit != nullptr && dynamic_cast<WindowWidget *>(hit) == nullptr)
            hit = hit->parentWidget();
        auto *hitWindow = hit != nullptr ? static_cast<WindowWidget *>(hit) : widget;
        return hitWindow->state != nullptr ? hitWindow->state->owner : nullptr;
    }
    return nullptr;
}

void *QtWindowBackend::nativeHandle(const Window &window) {
    // Cast to QWidget before the type is lost: a void pointer must be cast back to the type it
    // came from, so callers cast it to QWidget.
    return static_cast<QWidget *>(window.state().widget.data());
}

// The window made first wins when several share the class name.
Window *QtWindowBackend::findTopLevel(std::string_view className) {
    for (Window::State *state : topLevelWindows)
        if (state->widget && state->className == className)
            return state->owner;
    return nullptr;
}

// The last position noted from a real or simulated event, not a query to the window system.
Point QtWindowBackend::pointerPosition() {
    return lastPointerPosition;
}

Size QtWindowBackend::primaryScreenSize() {
    if (QGuiApplication::instance() == nullptr || QGuiApplication::primaryScreen() == nullptr)
        return {};
    QSize size = QGuiApplication::primaryScreen()->size();
    return {size.width(), size.height()};
}

} // namespace platform
