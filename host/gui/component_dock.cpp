#include "host/gui/component_dock.h"

#include <algorithm>

#include <QCloseEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace host {

namespace {

// A window this many times as wide as high or more is a strip: it docks along the bottom.
constexpr int STRIP_RATIO = 4;

// Holds the component window, filling it; its size hint is what the dock starts at.
class DockContent : public QWidget {
  public:
    DockContent(QWidget *window, std::function<QSize()> hint) : hint(std::move(hint)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window);
    }
    QSize sizeHint() const override { return hint(); }

  private:
    std::function<QSize()> hint;
};

} // namespace

ComponentDock::ComponentDock(QMainWindow &main, QWidget *content, const std::string &name,
                             const std::string &objectName)
    : QDockWidget(QString::fromStdString(name), &main), main(main), suggested(content->size()) {
    setObjectName(QString::fromStdString(objectName));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setWidget(new DockContent(content, [this] {
        if (areaFor(suggested) == Qt::BottomDockWidgetArea)
            return QSize(suggested.width(), heightAtWidth(this->main.width()));
        return suggested;
    }));
    content->show();
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            QTimer::singleShot(0, this, [this] { keepFloatingInPlace(); });
    });
    main.installEventFilter(this);
    main.window()->installEventFilter(this);
}

Qt::DockWidgetArea ComponentDock::areaFor(QSize suggested) {
    return suggested.width() >= STRIP_RATIO * std::max(1, suggested.height()) ? Qt::BottomDockWidgetArea
                                                                              : Qt::RightDockWidgetArea;
}

int ComponentDock::heightAtWidth(int width) const {
    int minimum = widget() != nullptr ? widget()->minimumSizeHint().height() : 0;
    return std::max(minimum, suggested.height() * width / std::max(1, suggested.width()));
}

QSize ComponentDock::floatingSize(QSize room) const {
    const int titleHeight = std::max(0, sizeHint().height() - widget()->sizeHint().height());
    QSize window = suggested.boundedTo(room - QSize(0, titleHeight));
    if (areaFor(suggested) == Qt::BottomDockWidgetArea)
        window.setHeight(heightAtWidth(window.width()));
    return (window + QSize(0, titleHeight)).expandedTo(minimumSizeHint());
}

void ComponentDock::place() {
    Qt::DockWidgetArea area = areaFor(suggested);
    main.addDockWidget(area, this);
    // The sizes the main window lays docks out by include the title bar.
    const int titleHeight = std::max(0, sizeHint().height() - widget()->sizeHint().height());
    if (area == Qt::BottomDockWidgetArea) {
        followedWidth = main.width();
        main.resizeDocks({this}, {heightAtWidth(main.width()) + titleHeight}, Qt::Vertical);
    } else {
        main.resizeDocks({this}, {suggested.width()}, Qt::Horizontal);
        main.resizeDocks({this}, {suggested.height() + titleHeight}, Qt::Vertical);
    }
}

void ComponentDock::keepShape() {
    // After the main window's own layout has run.
    QTimer::singleShot(0, this, [this] {
        if (isFloating() || main.dockWidgetArea(this) != Qt::BottomDockWidgetArea)
            return;
        const int titleHeight = std::max(0, height() - widget()->height());
        main.resizeDocks({this}, {heightAtWidth(width()) + titleHeight}, Qt::Vertical);
    });
}

void ComponentDock::keepFloatingInPlace() {
    if (!isFloating())
        return;
    // A tool window that names the main window as its parent window stays above it.
    if (QWindow *own = windowHandle(); own != nullptr && main.window()->windowHandle() != nullptr)
        own->setTransientParent(main.window()->windowHandle());
    QScreen *screen = this->screen() != nullptr ? this->screen() : main.screen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        QRect frame = frameGeometry();
        const QSize margins = frame.size() - geometry().size();
        if (frame.width() > available.width() || frame.height() > available.height())
            resize(std::min(frame.width(), available.width()) - margins.width(),
                   std::min(frame.height(), available.height()) - margins.height());
        frame = frameGeometry();
        const int left = std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width());
        const int top = std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height());
        if (left != frame.left() || top != frame.top())
            move(left, top);
    }
    raise();
}

void ComponentDock::closeEvent(QCloseEvent *event) {
    event->ignore();
    if (onUserClose)
        onUserClose();
}

bool ComponentDock::event(QEvent *event) {
    // A dock restored floating is shown with the main window: only then has it a place to check.
    if (event->type() == QEvent::Show && isFloating())
        QTimer::singleShot(0, this, [this] { keepFloatingInPlace(); });
    return QDockWidget::event(event);
}

bool ComponentDock::eventFilter(QObject *watched, QEvent *event) {
    // Without a window manager nothing keeps a tool window above the window it belongs to.
    if (watched == main.window() && event->type() == QEvent::WindowActivate && isFloating())
        raise();
    // A dock restored floating was shown before the main window: a window manager keeps a tool
    // window above the window it belongs to only when that one was there first, so it is shown
    // once more.
    if (watched == main.window() && event->type() == QEvent::Show && isFloating() && isVisible())
        QTimer::singleShot(0, this, [this] {
            hide();
            show();
        });
    if (watched == &main && event->type() == QEvent::Resize && !isFloating() &&
        main.dockWidgetArea(this) == Qt::BottomDockWidgetArea && main.width() != followedWidth) {
        followedWidth = main.width();
        keepShape();
    }
    return QDockWidget::eventFilter(watched, event);
}

} // namespace host
