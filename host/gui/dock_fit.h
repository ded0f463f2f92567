// The component docks arranged so that the main window, with its controls and its docks, fits the
// room its screen leaves it. Docks that share a side go into tabs first; docks that still do not
// fit float, each inside the screen's free area, so the transport, the seek bar and the status
// line stay on the screen.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QMainWindow;

namespace host {

class ComponentDock;

// The size the main window needs with its docks as they stand: its layout's minimum, with a
// docked strip as high as the shape it suggests at width (or the minimum width, if more).
QSize neededSize(QMainWindow &main, const std::vector<ComponentDock *> &docks, int width);

// Tabs and floats docks of main (docks in the order they were opened) until main, at width or
// less, needs no more than room; floated docks are tiled inside available (of the screen) from its
// top right corner. Answers the size main then needs, which is more than room only when its own controls
// need more.
QSize fitDocksToRoom(QMainWindow &main, const std::vector<ComponentDock *> &docks, int width, QSize room,
                     QRect available);

} // namespace host
