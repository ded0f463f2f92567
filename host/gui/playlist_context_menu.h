// The components' context commands on the playlist's selected entries: a context menu on the
// playlist view, and the same commands in a menu of the main window. A chosen command runs once
// the menu has closed; afterwards the view shows the host's playlist as the command left it.
#pragma once

#include <QMenu>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "host/api/service_registry.h"

namespace host {

// Adds the entries the services offer for the names: each service's entries in its submenu (one
// submenu per caption, where it first appears), ordered by sort value, enabled and ticked as the
// service says. Choosing one runs it on the names once the menu has closed, then calls `ran`;
// nothing runs after owner is gone. False when no command is offered.
bool addContextCommands(QMenu &menu, QObject &owner, ServiceRegistry &services,
                        const std::vector<std::string> &names, std::function<void()> ran);

// The entry names (kept at entryRole) of the selected rows, in the view's order, each name once.
std::vector<std::string> selectedEntries(const QTreeWidget &view, int entryRole);

// The player's own commands on the rows, before the components' ones.
struct PlaylistRowCommands {
    std::function<void(int row)> play;                         // plays from the row
    std::function<void()> remove;                              // removes the selected rows
    std::function<void(const std::string &entry)> information; // shows the song's information
};

// Adds "Play" (the current row), "Remove from playlist", "Show in folder" (each selected song's
// folder in the desktop's file manager) and "Song information" (the current row's song).
void addRowCommands(QMenu &menu, QTreeWidget &view, int entryRole, const PlaylistRowCommands &commands);

// The folders of the entries, each once, in their order.
std::vector<std::string> foldersOf(const std::vector<std::string> &entries);

// Gives the view a context menu with the row commands and the components' commands for its
// selected rows, and fills songMenu with them each time it opens. `ran` is called after a
// component's command ran.
void installPlaylistContextMenu(QTreeWidget &view, int entryRole, QMenu &songMenu, ServiceRegistry &services,
                                const PlaylistRowCommands &commands, std::function<void()> ran);

} // namespace host
