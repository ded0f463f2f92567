#include "host/gui/component_dock.h"

#include <algorithm>

#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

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
    main.installEventFilter(this);
}

Qt::DockWidgetArea ComponentDock::areaFor(QSize suggested) {
    return suggested.width() >= STRIP_RATIO * std::max(1, suggested.height()) ? Qt::BottomDockWidgetArea
                                                                              : Qt::RightDockWidgetArea;
}

int ComponentDock::heightAtWidth(int width) const {
    int minimum = widget() != nullptr ? widget()->minimumSizeHint().height() : 0;
    return std::max(minimum, suggested.height() * width / std::max(1, suggested.width()));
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

void ComponentDock::closeEvent(QCloseEvent *event) {
    event->ignore();
    if (onUserClose)
        onUserClose();
}

bool ComponentDock::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &main && event->type() == QEvent::Resize && !isFloating() &&
        main.dockWidgetArea(this) == Qt::BottomDockWidgetArea && main.width() != followedWidth) {
        followedWidth = main.width();
        // After the main window's own layout has run.
        QTimer::singleShot(0, this, [this] {
            const int titleHeight = std::max(0, height() - widget()->height());
            main.resizeDocks({this}, {heightAtWidth(width()) + titleHeight}, Qt::Vertical);
        });
    }
    return QDockWidget::eventFilter(watched, event);
}

} // namespace host
