// The main window's title: "<song title> – studio" while a song is playing or paused, else
// "studio".
#pragma once

#include <QWidget>
#include <string>

namespace host {

// Sets the title for the song (empty: none); only a change is set.
void showPlayingTitle(QWidget &window, const std::string &song);

} // namespace host
