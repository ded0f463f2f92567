// The playlist view's rows: what each column shows of a song, the data kept with it (its entry,
// its title, its length), and the file name shown after titles that stand more than once.
#pragma once

#include <QTreeWidget>
#include <string>

#include "host/gui/windowed_mode.h"

namespace host {

namespace PlaylistColumn {
enum : int { title, composer, length, file, format, count };
} // namespace PlaylistColumn

// Column names as the header shows them, by PlaylistColumn.
extern const char *const PLAYLIST_COLUMN_NAMES[PlaylistColumn::count];

// Kept on the title column: the entry ("file:" + path), and the title without the file name that
// tells it apart. Kept on the length column: the length in ms (-1 when not known).
constexpr int ENTRY_ROLE = Qt::UserRole;
constexpr int TITLE_ROLE = Qt::UserRole + 1;
constexpr int LENGTH_ROLE = Qt::UserRole + 2;

// The song's title, else its file name.
std::string rowTitle(const std::string &entry, const SongRow &row);

// A row for the entry; the problem, when there is one, is its tooltip.
QTreeWidgetItem *makePlaylistRow(const std::string &entry, const SongRow &row);

// Rows whose title stands more than once show their file name after it ("Minuet (minuet.mid)");
// the others show the title alone. Only changed texts are set.
void markSameTitles(QTreeWidget &view);

// Marks the same titles again whenever rows come or go: once the window thread is free, so a
// batch of rows is looked at once.
void keepSameTitlesMarked(QTreeWidget &view);

} // namespace host
