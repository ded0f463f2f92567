// Simulated input: real Qt events sent to the widget that would receive them.
#include <memory>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

#include "platform/window/qt_window_backend.h"
#include "platform/window/qt_window_state.h"

namespace platform {

namespace {

Qt::MouseButton qtButton(PointerButton button) {
    switch (button) {
    case PointerButton::right:
        return Qt::RightButton;
    case PointerButton::middle:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}

// The buttons pressed by simulated events and not yet released, kept across calls and windows
// because a QMouseEvent must state them all.
Qt::MouseButtons buttonsHeld;
// Weak, so that remembering the window keeps no state alive: once that state is gone, lock() gives
// null and no leave event is sent.
std::weak_ptr<Window::State> lastUnderPointer;

// Enter and leave events when the pointer moves from one window to another.
void crossTo(Window &window, Point screen) {
    std::shared_ptr<Window::State> now = window.sharedState();
    std::shared_ptr<Window::State> before = lastUnderPointer.lock();
    if (before == now)
        return;
    // Recorded before either event is sent, so a handler that simulates another move starts from
    // the new window and the crossing is not sent twice.
    lastUnderPointer = now;
    if (before && before->widget) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(before->widget, &leave);
    }
    if (now->widget) {
        Point local = window.screenToClient(screen);
        QEnterEvent enter(QPointF(local.x, local.y), QPointF(local.x, local.y), QPointF(screen.x, screen.y));
        QCoreApplication::sendEvent(now->widget, &enter);
    }
}

// The point passes through screen coordinates because the receiver may be the capture holder:
// (105, 105) on screen is (5, 5) in a window at (100, 100), but (-95, -95) in a holder at (200,
// 200).
void sendPointer(Window &window, Point point, QEvent::Type type, Qt::MouseButton button) {
    Point screen = window.clientToScreen(point);
    crossTo(window, screen);
    // The capture holder gets every pointer event, as with a real pointer.
    Window *target = Window::pointerCapture() != nullptr ? Window::pointerCapture() : &window;
    WindowWidget *widget = target->state().widget;
    if (widget == nullptr)
        return;
    Point local = target->screenToClient(screen);
    // Qt's button state is the one after the event: with right held, a left press reports left and
    // right, and the left release reports right alone.
    if (type == QEvent::MouseButtonPress)
        buttonsHeld |= button;
    else if (type == QEvent::MouseButtonRelease)
        buttonsHeld &= ~Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(local.x, local.y), QPointF(local.x, local.y), QPointF(screen.x, screen.y),
                      button, buttonsHeld, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void QtWindowBackend::simulatePointerMove(Window &window, Point point) {
    // Noted before sending, so that a handler of the leave or enter event already reads the new
    // position.
    notePointerPosition(window.clientToScreen(point));
    sendPointer(window, point, QEvent::MouseMove, Qt::NoButton);
}

void QtWindowBackend::simulatePointerPress(Window &window, Point point, PointerButton button) {
    notePointerPosition(window.clientToScreen(point));
    sendPointer(window, point, QEvent::MouseButtonPress, qtButton(button));
}

void QtWindowBackend::simulatePointerRelease(Window &window, Point point, PointerButton button) {
    notePointerPosition(window.clientToScreen(point));
    sendPointer(window, point, QEvent::MouseButtonRelease, qtButton(button));
}

void QtWindowBackend::simulateKey(Window &window, Key key, std::string_view text) {
    QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    int qtKey = qtKeyFromKey(key);
    // Letters and digits have no entry in the key table, so a single character supplies the code:
    // "a" becomes 'A', 0x41, which is Qt::Key_A.
    if (qtKey == Qt::Key_unknown && typed.size() == 1)
        qtKey = typed.at(0).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, typed);
    if (WindowWidget *widget = window.state().widget)
        QCoreApplication::sendEvent(widget, &press);
    // The widget is looked up again since the press may have destroyed the window.
    if (WindowWidget *widget = window.state().widget)
        QCoreApplication::sendEvent(widget, &release);
}

void QtWindowBackend::simulateText(Window &window, std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Split by code point rather than by UTF-16 unit, so a character made of a surrogate pair
    // stays whole and arrives as one key press.
    for (char32_t character : text.toUcs4()) {
        QString one = QString::fromUcs4(&character, 1);
        simulateKey(window, Key::other, one.toStdString());
    }
}

void QtWindowBackend::simulateTimer(Window &window, int id) {
    Window::State &state = window.state();
    auto found = state.timerById.find(id);
    if (found == state.timerById.end() || !state.widget)
        return;
    // Takes the path of a real expiry through WindowWidget::timerEvent, which turns the Qt id back
    // into ours; the running timer is neither stopped nor restarted.
    QTimerEvent event(found->second);
    QCoreApplication::sendEvent(state.widget, &event);
}

} // namespace platform
