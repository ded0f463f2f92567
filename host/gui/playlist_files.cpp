/*
 * Turns the rows of the playlist view into an M3U list and writes it, either to a file the user
 * picks or to the copy kept in the profile. Both ways go through songsOfView and
 * writeFileAtomically and differ in the folder given to m3uText, which governs relative paths.
 * KeptPlaylist remembers the revision it last tried, so keep can be called often.
 */
#include "host/gui/playlist_files.h"

#include <QFileDialog>
#include <QMessageBox>
#include <filesystem>

#include "host/gui/playlist_rows.h"
#include "host/playback/playlist.h"
#include "host/store/atomic_file.h"
#include "platform/dialog/file_dialog.h"

namespace host {

std::vector<M3uSong> songsOfView(const QTreeWidget &view) {
    std::vector<M3uSong> songs;
    // Goes over all top-level rows, so songs hidden by the filter are saved too.
    for (int i = 0; i < view.topLevelItemCount(); i++) {
        const QTreeWidgetItem *item = view.topLevelItem(i);
        M3uSong song;
        song.path = localPath(item->data(PlaylistColumn::title, ENTRY_ROLE).toString().toStdString());
        // The role holds the plain title; the cell's text may have a file name added by
        // markSameTitles.
        song.title = item->data(PlaylistColumn::title, TITLE_ROLE).toString().toStdString();
        song.composer = item->text(PlaylistColumn::composer).toStdString();
        song.lengthMs = item->data(PlaylistColumn::length, LENGTH_ROLE).toInt();
        songs.push_back(song);
    }
    return songs;
}

bool savePlaylist(const QTreeWidget &view, const std::string &path, std::string &error) {
    // Made absolute first, because the parent of a bare "list.m3u8" is empty, and an empty folder
    // asks for absolute paths, as in KeptPlaylist::keep.
    std::string folder = std::filesystem::absolute(path).parent_path().string();
    return writeFileAtomically(path, m3uText(songsOfView(view), folder), error);
}

std::string choosePlaylistToOpen(QWidget &parent) {
    return QFileDialog::getOpenFileName(&parent, "Open playlist", QString(),
                                        "Playlists (*.m3u *.m3u8);;All files (*)")
        .toStdString();
}

void savePlaylistAs(QWidget &parent, const QTreeWidget &view, Console &console) {
    platform::SaveRequest request;
    request.filter = "Playlists (*.m3u8, *.m3u)\0*.m3u8;*.m3u\0\0";
    request.defaultExtension = "m3u8";
    request.defaultFileName = "playlist.m3u8";
    std::string path = platform::chooseSaveFile(request);
    if (path.empty())
        return;
    std::string error;
    if (!savePlaylist(view, path, error)) {
        console.error("cannot save the playlist: " + error);
        QMessageBox::warning(&parent, "Save playlist",
                             QString::fromStdString("The playlist was not saved: " + error));
    }
}

std::vector<std::string> KeptPlaylist::keptSongs() const {
    std::error_code code;
    // With an error code, exists() answers false instead of throwing when the path cannot be
    // examined.
    if (path.empty() || !std::filesystem::exists(path, code))
        return {};
    return readM3u(path).paths;
}

bool KeptPlaylist::keep(const QTreeWidget &view, uint64_t revision, std::string &error) {
    // The initial UINT64_MAX stands for nothing written, so a first call with revision 0 does
    // write.
    if (path.empty() || revision == writtenRevision)
        return true;
    // Tried once for each revision: a profile that cannot be written is not tried at every tick.
    writtenRevision = revision;
    // Absolute paths: the profile is no place the songs move with.
    return writeFileAtomically(path, m3uText(songsOfView(view), ""), error);
}

} // namespace host
