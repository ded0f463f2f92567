// Which of the playlist's columns are shown: every column but the title can be shown or hidden
// from the header's context menu; the choice is kept in the private configuration for the next
// start. File and Format are hidden until shown.
#pragma once

#include <QMenu>
#include <QTreeWidget>

#include "host/store/settings_store.h"

namespace host {

// Shows the columns as last chosen, and gives the header its menu.
void installColumnChooser(QTreeWidget &view, SettingsStore &settings);

// The header's menu: a ticked entry for each shown column; choosing one shows or hides it.
void fillColumnMenu(QMenu &menu, QTreeWidget &view, SettingsStore &settings);

} // namespace host
