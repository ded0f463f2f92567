#include "host/gui/dock_fit.h"

#include <QLayout>
#include <QMainWindow>
#include <QStyle>
#include <algorithm>

#include "host/gui/component_dock.h"

namespace host {

namespace {

bool docked(QMainWindow &main, ComponentDock *dock) {
    return !dock->isFloating() && main.dockWidgetArea(dock) != Qt::NoDockWidgetArea;
}

bool fits(QSize needed, QSize room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

bool atSide(Qt::DockWidgetArea area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

// Puts the docks of one area into one group of tabs; the dock opened last shows. False when they
// were in one group already (or alone).
bool tabifyArea(QMainWindow &main, const std::vector<ComponentDock *> &docks, Qt::DockWidgetArea area) {
    std::vector<ComponentDock *> inArea;
    for (ComponentDock *dock : docks)
        if (docked(main, dock) && main.dockWidgetArea(dock) == area)
            inArea.push_back(dock);
    if (inArea.size() < 2)
        return false;
    bool changed = false;
    for (size_t i = 1; i < inArea.size(); i++) {
        QList<QDockWidget *> group = main.tabifiedDockWidgets(inArea.front());
        if (group.contains(inArea[i]))
            continue;
        main.tabifyDockWidget(inArea.front(), inArea[i]);
        changed = true;
    }
    if (changed)
        inArea.back()->raise();
    return changed;
}

// The dock to float next: one at a side before one along the top or bottom (a side dock costs width
// and height), and of those the one that needs most room.
ComponentDock *nextToFloat(QMainWindow &main, const std::vector<ComponentDock *> &docks) {
    ComponentDock *chosen = nullptr;
    auto rank = [&main](ComponentDock *dock) {
        QSize minimum = dock->minimumSizeHint();
        return std::make_pair(atSide(main.dockWidgetArea(dock)), minimum.width() * minimum.height());
    };
    for (ComponentDock *dock : docks)
        if (docked(main, dock) && (chosen == nullptr || rank(dock) > rank(chosen)))
            chosen = dock;
    return chosen;
}

// Floated docks side by side from the top right corner of available, a new row below a full one;
// a dock that finds no row left starts again at the top. The places are of the docks' frames.
class FloatingTiles {
  public:
    explicit FloatingTiles(QRect available) : available(available), right(available.right() + 1) {
        rowTop = rowBottom = available.top();
    }
    QRect next(QSize size) {
        size = size.boundedTo(available.size());
        if (right - size.width() < available.left()) {
            right = available.right() + 1;
            rowTop = rowBottom;
        }
        if (rowTop + size.height() > available.bottom() + 1)
            rowTop = rowBottom = available.top();
        QRect place(right - size.width(), rowTop, size.width(), size.height());
        right = place.left();
        rowBottom = std::max(rowBottom, place.bottom() + 1);
        return place;
    }

  private:
    QRect available;
    int right, rowTop, rowBottom;
};

// Floats the dock in the next tile, its frame (known once the dock is a window of its own) included.
void floatInto(ComponentDock &dock, FloatingTiles &tiles, QRect available) {
    dock.show();
    const QSize frame = (dock.frameGeometry().size() - dock.geometry().size()).expandedTo({0, 0});
    const QRect place = tiles.next(dock.floatingSize(available.size() - frame) + frame);
    dock.move(place.topLeft());
    dock.resize(place.size() - frame);
}

// The part of available that docks still docked at a side leave free, so floating docks do not
// cover them (the main window being on the whole width of the screen).
QRect besideSideDocks(QMainWindow &main, const std::vector<ComponentDock *> &docks, QRect available) {
    int left = 0, right = 0;
    for (ComponentDock *dock : docks) {
        if (!docked(main, dock))
            continue;
        const int width =
            dock->sizeHint().width() + main.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
        if (main.dockWidgetArea(dock) == Qt::LeftDockWidgetArea)
            left = std::max(left, width);
        if (main.dockWidgetArea(dock) == Qt::RightDockWidgetArea)
            right = std::max(right, width);
    }
    if (left + right >= available.width() / 2)
        return available;
    return available.adjusted(left, 0, -right, 0);
}

} // namespace

QSize neededSize(QMainWindow &main, const std::vector<ComponentDock *> &docks, int width) {
    // Floating, tabbing and docking change the layout's minimum only once it is worked out again.
    main.layout()->invalidate();
    QSize needed = main.minimumSizeHint();
    width = std::max(width, needed.width());
    int stripExtra = 0;
    for (ComponentDock *dock : docks)
        if (docked(main, dock) && ComponentDock::areaFor(dock->suggestedSize()) == Qt::BottomDockWidgetArea &&
            dock->widget() != nullptr)
            stripExtra =
                std::max(stripExtra, dock->heightAtWidth(width) - dock->widget()->minimumSizeHint().height());
    return needed + QSize(0, stripExtra);
}

QSize fitDocksToRoom(QMainWindow &main, const std::vector<ComponentDock *> &docks, int width, QSize room,
                     QRect available) {
    width = std::min(width, room.width());
    QSize needed = neededSize(main, docks, width);
    for (Qt::DockWidgetArea area :
         {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea})
        if (!fits(needed, room) && tabifyArea(main, docks, area))
            needed = neededSize(main, docks, width);
    std::vector<ComponentDock *> floated;
    while (!fits(needed, room)) {
        ComponentDock *dock = nextToFloat(main, docks);
        if (dock == nullptr)
            break;
        dock->setFloating(true);
        floated.push_back(dock);
        needed = neededSize(main, docks, width);
    }
    const QRect floatingArea = besideSideDocks(main, docks, available);
    FloatingTiles tiles(floatingArea);
    for (ComponentDock *dock : floated)
        floatInto(*dock, tiles, floatingArea);
    // The room the docks left is the strip's again.
    for (ComponentDock *dock : docks)
        dock->keepShape();
    return needed;
}

} // namespace host
