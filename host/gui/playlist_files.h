// The playlist view's songs as an M3U list: File > Save playlist, and the copy kept in the
// profile between runs (written whole each time the playlist changes).
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/console.h"
#include "host/playback/m3u_playlist.h"

namespace host {

// The view's songs in its order, with what the rows show of them.
std::vector<M3uSong> songsOfView(const QTreeWidget &view);

// Writes the view's songs to the list file (paths inside its folder relative to it); false with
// the reason in error.
bool savePlaylist(const QTreeWidget &view, const std::string &path, std::string &error);

// File > Open playlist: the list file chosen, or empty when cancelled.
std::string choosePlaylistToOpen(QWidget &parent);
// File > Save playlist: asks for the file and writes the view's songs to it; a failure is shown.
void savePlaylistAs(QWidget &parent, const QTreeWidget &view, Console &console);

// The playlist kept in the profile.
class KeptPlaylist {
  public:
    // An empty path keeps nothing.
    explicit KeptPlaylist(std::string path) : path(std::move(path)) {}

    // The songs kept by the last run (none when nothing was kept).
    std::vector<std::string> keptSongs() const;
    // Writes the view's songs when the playlist's revision differs from the one written last;
    // false with the reason when the write failed.
    bool keep(const QTreeWidget &view, uint64_t revision, std::string &error);

  private:
    std::string path;
    uint64_t writtenRevision = UINT64_MAX;
};

} // namespace host
