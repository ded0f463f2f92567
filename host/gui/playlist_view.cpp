/*
 * Turns drags, drops and keys on the playlist into moved rows or calls to the view's callbacks. A
 * drag of rows carries the view's origin and the row numbers as text; enter, move and drop read it
 * back through the same parser, and the drop passes the numbers to moveRows. URLs are looked for
 * first and go to onFilesDropped, leaving the rows as they are. Each callback may be unset and is
 * tested before its call.
 */
#include "host/gui/playlist_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <unistd.h>

#include "host/gui/playlist_rows.h"

namespace host {

namespace {

// Rows dragged inside a view: the process and the view they come from, then the row numbers. A
// drop compares the origin with its own, so rows dragged from another window never move its rows.
constexpr const char *ROWS_FORMAT = "application/x-studio-playlist-rows";

// Two processes can have a view at the same address, so the process id goes in front: process 4242
// with its view at 0x7f10 gives "4242 7f10".
QByteArray originOf(const PlaylistView *view) {
    return QByteArray::number(static_cast<qlonglong>(::getpid())) + " " +
           QByteArray::number(reinterpret_cast<quintptr>(view), 16);
}

// The rows a drop carries when it comes from this view; empty otherwise.
std::vector<int> rowsFromThisView(const QMimeData *mime, const PlaylistView *view) {
    if (mime == nullptr || !mime->hasFormat(ROWS_FORMAT))
        return {};
    QList<QByteArray> lines = mime->data(ROWS_FORMAT).split('\n');
    // The text has two lines, such as "4242 7f10" and "0 2", which give rows 0 and 2. One word
    // that is no number voids the whole list, and so does an empty second line, since splitting it
    // still yields one empty word.
    if (lines.size() != 2 || lines[0] != originOf(view))
        return {};
    std::vector<int> rows;
    for (const QByteArray &word : lines[1].split(' ')) {
        bool ok = false;
        int row = word.toInt(&ok);
        if (!ok)
            return {};
        rows.push_back(row);
    }
    return rows;
}

} // namespace

PlaylistView::PlaylistView() {
    setColumnCount(PlaylistColumn::count);
    setHeaderLabels(QStringList(std::begin(PLAYLIST_COLUMN_NAMES), std::end(PLAYLIST_COLUMN_NAMES)));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAcceptDrops(true);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (onPlayRow)
            onPlayRow(indexOfTopLevelItem(item));
    });
}

QStringList PlaylistView::mimeTypes() const {
    return QTreeWidget::mimeTypes() << ROWS_FORMAT;
}

QMimeData *PlaylistView::mimeData(const QList<QTreeWidgetItem *> &items) const {
    QMimeData *mime = QTreeWidget::mimeData(items);
    if (mime == nullptr)
        mime = new QMimeData;
    QByteArrayList rows;
    for (QTreeWidgetItem *item : items)
        rows << QByteArray::number(indexOfTopLevelItem(item));
    mime->setData(ROWS_FORMAT, originOf(this) + "\n" + rows.join(' '));
    return mime;
}

void PlaylistView::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls() || !rowsFromThisView(event->mimeData(), this).empty())
        event->acceptProposedAction();
    else
        QTreeWidget::dragEnterEvent(event);
}

// The base class may refuse the place under the pointer, so a drag of this view's own rows is
// accepted after it has run.
void PlaylistView::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    // The base class draws the drop indicator.
    QTreeWidget::dragMoveEvent(event);
    if (!rowsFromThisView(event->mimeData(), this).empty())
        event->acceptProposedAction();
}

void PlaylistView::dropEvent(QDropEvent *event) {
    const QMimeData *mime = event->mimeData();
    if (mime->hasUrls()) {
        // URLs that are not local files are left out; the callback is called even when that leaves
        // no path.
        std::vector<std::string> paths;
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        event->acceptProposedAction();
        if (onFilesDropped)
            onFilesDropped(paths);
        return;
    }
    std::vector<int> rows = rowsFromThisView(mime, this);
    if (rows.empty()) {
        event->ignore();
        return;
    }
    moveRows(rows, event->position().toPoint());
    // Answered as a copy, so the drag's start does not take the moved rows away as well.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base class's dropEvent is not called for these rows, so the dragging state is ended and
    // the drop indicator painted away here.
    setState(NoState);
    viewport()->update();
}

bool PlaylistView::moveRows(std::vector<int> rows, QPoint viewportPoint) {
    int count = topLevelItemCount();
    // Sorted, unique row numbers are what the binary search below needs, and they make the moved
    // rows keep their order among themselves, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; }),
               rows.end());
    if (rows.empty())
        return false;
    // The target is a gap counted in the old numbering, from 0 to count; count means after the
    // last row.
    int target = count;
    if (QTreeWidgetItem *under = itemAt(viewportPoint)) {
        target = indexOfTopLevelItem(under);
        if (viewportPoint.y() >= visualItemRect(under).center().y())
            target++;
    }
    std::vector<int> order;
    for (int row = 0; row < count; row++)
        if (!std::binary_search(rows.begin(), rows.end(), row))
            order.push_back(row);
    // The target still counts the moved rows, so it is turned into a place among the rows that
    // stay. With five rows, moving 1 and 2 to target 4 leaves 0, 3, 4; two of these are below 4,
    // and the order becomes 0, 3, 1, 2, 4.
    long before = std::count_if(order.begin(), order.end(), [target](int row) { return row < target; });
    order.insert(order.begin() + before, rows.begin(), rows.end());
    bool moved = false;
    for (int row = 0; row < count; row++)
        moved = moved || order[static_cast<size_t>(row)] != row;
    // A drop that puts the rows back where they were ends here, with the selection untouched and
    // nothing reported.
    if (!moved)
        return false;

    std::vector<QTreeWidgetItem *> items;
    for (int row = 0; row < count; row++)
        items.push_back(topLevelItem(row));
    // Taking an item out does not delete it; `items` keeps the pointers, in the old order, until
    // they are added again.
    while (topLevelItemCount() > 0)
        takeTopLevelItem(0);
    for (int from : order)
        addTopLevelItem(items[static_cast<size_t>(from)]);
    // `rows` holds old numbers, which still fit `items`; the moved rows end up as the whole
    // selection.
    clearSelection();
    for (int row : rows)
        items[static_cast<size_t>(row)]->setSelected(true);
    setCurrentItem(items[static_cast<size_t>(rows.front())], 0, QItemSelectionModel::NoUpdate);
    // Called last, so the listener finds the view already in the new order.
    if (onRowsMoved)
        onRowsMoved(order);
    return true;
}

void PlaylistView::keyPressEvent(QKeyEvent *event) {
    // Without a callback, Delete falls through to the base class, as do Enter with no current row
    // and the other keys.
    if (event->key() == Qt::Key_Delete && onDelete) {
        onDelete();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() != nullptr &&
        onPlayRow) {
        onPlayRow(indexOfTopLevelItem(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace host
