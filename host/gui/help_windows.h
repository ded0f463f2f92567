// The Help menu's windows: the keyboard shortcuts (every menu command that has keys, and the keys
// of the playlist and the control window), the manual page's text, and "About studio" (the
// version, the licences of the program, of the libraries it uses and of the sound font).
#pragma once

#include <QMenuBar>
#include <QWidget>
#include <string>

namespace host {

// Each window opens once; asked again, the open one comes to the front.
void showKeyboardShortcuts(QWidget &parent, const QMenuBar &menus);
void showManualPage(QWidget &parent);
// soundFont: the built-in synthesizer's font (empty: the one it finds installed).
void showAbout(QWidget &parent, const std::string &soundFont);

// The texts the windows show.
QString keyboardShortcutsText(const QMenuBar &menus);
QString aboutText(const std::string &soundFont);

} // namespace host
