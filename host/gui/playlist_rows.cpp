/*
 * Builds the playlist's rows and tells rows of equal title apart. A row keeps its plain title,
 * entry and length in item roles beside the cell texts, because the title cell may later be
 * rewritten with the file name added. markSameTitles works from the stored titles, so running it
 * again does not pile up additions. keepSameTitlesMarked schedules it after rows are inserted or
 * removed.
 */
#include "host/gui/playlist_rows.h"

#include <map>
#include <memory>

#include "host/cli/clock_text.h"
#include "host/playback/playlist.h"

namespace host {

// Indexed by PlaylistColumn, so the order must follow that enumeration.
const char *const PLAYLIST_COLUMN_NAMES[PlaylistColumn::count] = {"Title", "Composer", "Length", "File",
                                                                  "Format"};

namespace {

std::string fileName(const std::string &entry) {
    std::string path = localPath(entry);
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned; "/m/song.mod" gives
    // "song.mod".
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

std::string rowTitle(const std::string &entry, const SongRow &row) {
    return row.title.empty() ? fileName(entry) : row.title;
}

QTreeWidgetItem *makePlaylistRow(const std::string &entry, const SongRow &row) {
    // Created without a parent, so the caller owns the row until a view takes it.
    auto *item = new QTreeWidgetItem;
    QString title = QString::fromStdString(rowTitle(entry, row));
    item->setText(PlaylistColumn::title, title);
    item->setData(PlaylistColumn::title, TITLE_ROLE, title);
    item->setData(PlaylistColumn::title, ENTRY_ROLE, QString::fromStdString(entry));
    item->setText(PlaylistColumn::composer, QString::fromStdString(row.composer));
    item->setText(PlaylistColumn::length, QString::fromStdString(lengthClockText(row.lengthMs)));
    item->setData(PlaylistColumn::length, LENGTH_ROLE, row.lengthMs);
    item->setTextAlignment(PlaylistColumn::length, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(PlaylistColumn::file, QString::fromStdString(fileName(entry)));
    item->setToolTip(PlaylistColumn::file, QString::fromStdString(localPath(entry)));
    item->setText(PlaylistColumn::format, QString::fromStdString(row.format));
    // Without this flag a dragged row cannot be dropped onto another and become its child, where
    // code that walks the top-level rows would miss it.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    if (!row.problem.empty())
        item->setToolTip(PlaylistColumn::title, QString::fromStdString(row.problem));
    return item;
}

void markSameTitles(QTreeWidget &view) {
    // Counted in a pass of its own, since the first row of a title must already know about later
    // ones.
    std::map<QString, int> uses;
    for (int i = 0; i < view.topLevelItemCount(); i++)
        uses[view.topLevelItem(i)->data(PlaylistColumn::title, TITLE_ROLE).toString()]++;
    for (int i = 0; i < view.topLevelItemCount(); i++) {
        QTreeWidgetItem *item = view.topLevelItem(i);
        QString title = item->data(PlaylistColumn::title, TITLE_ROLE).toString();
        QString file = item->text(PlaylistColumn::file);
        // Two songs titled Intro show as "Intro (a.mod)" and "Intro (b.mod)"; once one is removed,
        // the other goes back to "Intro". A title equal to the file name gets no addition, which
        // would only repeat it.
        QString shown = uses[title] > 1 && title != file ? title + " (" + file + ")" : title;
        if (item->text(PlaylistColumn::title) != shown)
            item->setText(PlaylistColumn::title, shown);
    }
}

void keepSameTitlesMarked(QTreeWidget &view) {
    // Shared, because each connection holds its own copy of the lambda; a plain captured bool
    // would not be common to them and the queued call.
    auto pending = std::make_shared<bool>(false);
    auto later = [&view, pending] {
        if (*pending)
            return;
        *pending = true;
        // Queued, so the pass runs from the event loop once the current changes are done: 500 rows
        // added in one go cost one pass, not 500. The view as context drops the call if the view
        // is destroyed first.
        QMetaObject::invokeMethod(
            &view,
            [&view, pending] {
                *pending = false;
                markSameTitles(view);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view, later);
    QObject::connect(view.model(), &QAbstractItemModel::rowsRemoved, &view, later);
}

} // namespace host
