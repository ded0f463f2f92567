// The row menu's "Song information": what --info shows of a song (file, title, composer,
// pianist, source roll, length, format), in a small window of its own.
#pragma once

#include <QWidget>
#include <string>

#include "host/gui/windowed_mode.h"

namespace host {

// What the playlist knows of the song, with the pianist and the source roll the converter gives.
struct SongInformation {
    SongRow row;
    std::string pianist, sourceRoll;
};
SongInformation songInformation(WindowedParts &parts, const std::string &path);

// Opens the window for the song; one already open for it comes to the front.
void showSongInformation(QWidget &parent, const std::string &path, const SongInformation &song);

// The window's lines as label and value, in the order --info prints them.
std::vector<std::pair<std::string, std::string>> songInformationLines(const std::string &path,
                                                                      const SongInformation &song);

} // namespace host
