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
#include "platform/window/event_loop.h"
#include "platform/window/qt_window_state.h"

namespace platform {

namespace {

std::vector<Window::State *> topLevelWindows; // in the order made
Window::State *captureHolder = nullptr;
Point lastPointerPosition;

Point fromQPoint(const QPoint &point) {
    return {point.x(), point.y()};
}
QPoint toQPoint(Point point) {
    return QPoint(point.x, point.y);
}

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
        if (!state->widget)
            return;
        WindowEvent typed;
        typed.type = WindowEventType::character;
        typed.character = character;
        state->deliver(typed);
    }
}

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
        state.widget->state = nullptr;
    }
    state.timerById.clear();
    state.intervalById.clear();
    state.idByQtTimer.clear();
    WindowEvent destroyed;
    destroyed.type = WindowEventType::destroy;
    state.deliver(destroyed);
    state.widget = nullptr;
}

} // namespace

void notePointerPosition(Point screenPoint) {
    lastPointerPosition = screenPoint;
}

void detachWindowState(Window::State &state) {
    sendDestroyTree(state);
}

void Window::State::deliver(const WindowEvent &event) {
    if (procedure != nullptr && owner != nullptr)
        procedure->windowEvent(*owner, event);
}

WindowWidget::WindowWidget(Window::State *state, QWidget *parent) : QWidget(parent), state(state) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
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
        std::lock_guard<std::mutex> guard(primary->lock);
        if (!primary->frame.isNull())
            painter.drawImage(rect(), primary->frame.image().image);
    }
    // The canvas is cleared only when the last paint drew on it, and drawn over the window only
    // when this paint did: a transparent canvas changes nothing, and the windows that show a
    // primary surface mostly draw nothing on top of it.
    Surface &canvas = state->canvas;
    if (canvas.width() != width() || canvas.height() != height()) {
        canvas = Surface(width(), height(), 32);
        state->canvasClear = true;
    } else if (!state->canvasClear) {
        canvas.fill({0, 0, 0, 0});
        state->canvasClear = true;
    }
    if (canvas.isNull())
        return;
    const uint64_t changesBefore = canvas.image().changes;
    WindowEvent paint;
    paint.type = WindowEventType::paint;
    paint.canvas = &canvas;
    paint.size = {width(), height()};
    state->deliver(paint);
    if (canvas.image().changes == changesBefore)
        return;
    state->canvasClear = false;
    painter.drawImage(0, 0, canvas.image().image);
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

Window::Window(const WindowOptions &options, WindowProcedure *procedure) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->procedure = procedure;
    state_->parent = options.parent;
    state_->className = options.className;
    QWidget *parentWidget = nullptr;
    if (options.parent != nullptr && options.parent->state_->widget)
        parentWidget = options.parent->state_->widget;
    auto *widget = new WindowWidget(state_.get(), parentWidget);
    state_->widget = widget;
    widget->setGeometry(options.rect.left, options.rect.top, options.rect.width(), options.rect.height());
    if (!options.caption.empty())
        widget->setWindowTitle(QString::fromStdString(options.caption));
    if (options.parent == nullptr)
        topLevelWindows.push_back(state_.get());
    if (options.visible)
        widget->show();
}

Window::~Window() {
    std::erase(topLevelWindows, state_.get());
    WindowWidget *widget = state_->widget;
    sendDestroyTree(*state_);
    delete widget;
    state_->owner = nullptr;
    state_->procedure = nullptr;
}

void Window::setProcedure(WindowProcedure *procedure) {
    state_->procedure = procedure;
}
void Window::setUserData(void *data) {
    state_->userData = data;
}
void *Window::userData() const {
    return state_->userData;
}
Window *Window::parent() const {
    return state_->parent;
}
const std::string &Window::className() const {
    return state_->className;
}

void Window::setCaption(const std::string &caption) {
    if (state_->widget)
        state_->widget->setWindowTitle(QString::fromStdString(caption));
}

std::string Window::caption() const {
    return state_->widget ? state_->widget->windowTitle().toStdString() : std::string();
}

void Window::setRect(const Rect &rect) {
    if (state_->widget)
        state_->widget->setGeometry(rect.left, rect.top, std::max(0, rect.width()),
                                    std::max(0, rect.height()));
}

Rect Window::rect() const {
    if (!state_->widget)
        return {};
    QRect geometry = state_->widget->geometry();
    return {geometry.x(), geometry.y(), geometry.x() + geometry.width(), geometry.y() + geometry.height()};
}

Rect Window::clientRect() const {
    if (!state_->widget)
        return {};
    return {0, 0, state_->widget->width(), state_->widget->height()};
}

void Window::show() {
    if (state_->widget)
        state_->widget->show();
}

void Window::hide() {
    if (state_->widget)
        state_->widget->hide();
}

bool Window::isVisible() const {
    return state_->widget && state_->widget->isVisible();
}

void Window::invalidate() {
    if (onEventLoopThread()) {
        if (state_->widget)
            state_->widget->update();
        return;
    }
    std::weak_ptr<State> weak = state_;
    postToEventLoop([weak] {
        if (std::shared_ptr<State> state = weak.lock(); state && state->widget)
            state->widget->update();
    });
}

void Window::updateNow() {
    if (state_->widget)
        state_->widget->repaint();
}

void Window::setTimer(int id, int milliseconds) {
    if (!state_->widget)
        return;
    killTimer(id);
    int qtId = state_->widget->startTimer(std::max(0, milliseconds));
    if (qtId == 0)
        return;
    state_->timerById[id] = qtId;
    state_->intervalById[id] = milliseconds;
    state_->idByQtTimer[qtId] = id;
}

void Window::killTimer(int id) {
    auto found = state_->timerById.find(id);
    if (found == state_->timerById.end())
        return;
    if (state_->widget)
        state_->widget->killTimer(found->second);
    state_->idByQtTimer.erase(found->second);
    state_->intervalById.erase(id);
    state_->timerById.erase(found);
}

bool Window::hasTimer(int id) const {
    return state_->timerById.count(id) != 0;
}

int Window::timerInterval(int id) const {
    auto found = state_->intervalById.find(id);
    return found == state_->intervalById.end() ? -1 : found->second;
}

void Window::capturePointer() {
    if (!state_->widget)
        return;
    if (captureHolder != nullptr && captureHolder != state_.get() && captureHolder->widget)
        captureHolder->widget->releaseMouse();
    state_->widget->grabMouse();
    captureHolder = state_.get();
}

void Window::releasePointer() {
    if (captureHolder != state_.get())
        return;
    if (state_->widget)
        state_->widget->releaseMouse();
    captureHolder = nullptr;
}

bool Window::hasPointerCapture() const {
    return captureHolder == state_.get();
}

Window *Window::pointerCapture() {
    return captureHolder != nullptr ? captureHolder->owner : nullptr;
}

void Window::setFocus() {
    if (!state_->widget)
        return;
    state_->widget->activateWindow();
    state_->widget->setFocus(Qt::OtherFocusReason);
}

bool Window::hasFocus() const {
    return state_->widget && state_->widget->hasFocus();
}

Point Window::clientToScreen(Point point) const {
    return state_->widget ? fromQPoint(state_->widget->mapToGlobal(toQPoint(point))) : point;
}

Point Window::screenToClient(Point point) const {
    return state_->widget ? fromQPoint(state_->widget->mapFromGlobal(toQPoint(point))) : point;
}

void Window::post(int message, int64_t param1, int64_t param2) {
    std::weak_ptr<State> weak = state_;
    postToEventLoop([weak, message, param1, param2] {
        std::shared_ptr<State> state = weak.lock();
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

void Window::requestClose() {
    std::weak_ptr<State> weak = state_;
    postToEventLoop([weak] {
        std::shared_ptr<State> state = weak.lock();
        if (!state || !state->widget)
            return;
        WindowEvent close;
        close.type = WindowEventType::closeRequest;
        state->deliver(close);
    });
}

Surface Window::grab() const {
    Surface picture;
    if (!state_->widget)
        return picture;
    QImage image = state_->widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return picture;
    picture.image().image = image;
    picture.image().bitsPerPixel = 32;
    return picture;
}

Window *Window::atScreenPoint(Point screenPoint) {
    // The window made last lies on top.
    for (auto top = topLevelWindows.rbegin(); top != topLevelWindows.rend(); ++top) {
        WindowWidget *widget = (*top)->widget;
        if (widget == nullptr || !widget->isVisible())
            continue;
        QPoint local = widget->mapFromGlobal(toQPoint(screenPoint));
        if (!widget->rect().contains(local))
            continue;
        QWidget *hit = widget->childAt(local);
        while (hit != nullptr && dynamic_cast<WindowWidget *>(hit) == nullptr)
            hit = hit->parentWidget();
        auto *hitWindow = hit != nullptr ? static_cast<WindowWidget *>(hit) : widget;
        return hitWindow->state != nullptr ? hitWindow->state->owner : nullptr;
    }
    return nullptr;
}

void *Window::nativeHandle() const {
    return static_cast<QWidget *>(state_->widget.data());
}

Window *Window::findTopLevel(std::string_view className) {
    for (State *state : topLevelWindows)
        if (state->widget && state->className == className)
            return state->owner;
    return nullptr;
}

Point Window::pointerPosition() {
    return lastPointerPosition;
}

Size Window::primaryScreenSize() {
    if (QGuiApplication::instance() == nullptr || QGuiApplication::primaryScreen() == nullptr)
        return {};
    QSize size = QGuiApplication::primaryScreen()->size();
    return {size.width(), size.height()};
}

} // namespace platform
