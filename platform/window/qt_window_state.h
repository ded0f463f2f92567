// Inside the Qt backend: a platform window is a QWidget of this class, and its state is shared
// with queued calls from other threads, which find it gone through a weak reference.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/surface/primary_surface.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"

namespace platform {

class WindowWidget;

struct PrimarySurface::Shared {
    std::mutex lock;
    Surface frame; // the last frame presented
    std::weak_ptr<Window::State> window;
};

struct Window::State {
    Window *owner = nullptr;
    WindowProcedure *procedure = nullptr;
    void *userData = nullptr;
    Window *parent = nullptr;
    std::string className;
    QPointer<WindowWidget> widget; // null once the window is destroyed
    std::map<int, int> timerById;  // our timer id -> Qt's
    std::map<int, int> intervalById;
    std::map<int, int> idByQtTimer;
    std::shared_ptr<PrimarySurface::Shared> primary;
    Surface canvas;
    bool canvasClear = false; // the canvas holds only transparent pixels

    void deliver(const WindowEvent &event);
};

class WindowWidget : public QWidget {
  public:
    WindowWidget(Window::State *state, QWidget *parent);
    Window::State *state;

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// Key mapping between Qt's key codes and ours.
Key keyFromQt(int qtKey);
int qtKeyFromKey(Key key);

// Cuts a window off its widget: sends destroy to its procedure and to those of its child windows
// (innermost first), stops its timers and forgets it. The widget itself is left to the caller.
void detachWindowState(Window::State &state);

// Records the pointer's screen position as the window system last reported it.
void notePointerPosition(Point screenPoint);

} // namespace platform
