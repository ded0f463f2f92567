// The main window's menus and keys: File (songs, playlists, preferences, quit), Play (the
// transport, seeking, Repeat and Shuffle), Song (the components' commands, filled by its
// owner) and Help. Space, the arrow keys, Delete and F1 act only while the focus is in the
// player's own area (playlist, filter, transport), so the component windows in the docks keep
// their keys (F1-F4 QuickMove in the control window); the Ctrl keys act in the whole window.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "host/gui/player_control.h"

namespace host {

struct MainMenuCommands {
    std::function<void()> addFiles, addFolder, openPlaylist, savePlaylist, removeSelected, preferences, quit,
        find, keyboardShortcuts, manualPage, about;
};

// Fills the menu bar; answers the Song menu, still empty.
QMenu &installMainMenus(QMenuBar &menus, QWidget &playerArea, PlayerControl &control,
                        const MainMenuCommands &commands);

} // namespace host
