/*
 * Builds the title from the song's name and compares it first, so repeated calls cost little.
 */
#include "host/gui/window_title.h"

namespace host {

void showPlayingTitle(QWidget &window, const std::string &song) {
    QString title = song.empty() ? QString("studio") : QString::fromStdString(song) + " \u2013 studio";
    if (window.windowTitle() != title)
        window.setWindowTitle(title);
}

} // namespace host
