/*
 * Sorts the playlist's top-level rows by one column and keeps the header's arrow true to it. A
 * click works out a permutation of row numbers, refills the view from it and hands the same
 * numbers to onRowsMoved, so a listener can reorder its own list alike. Two connections share the
 * record of the last sort: the click sets it, and rows inserted outside a sort clear it.
 */
#include "host/gui/playlist_sort.h"

#include <QCollator>
#include <QHeaderView>
#include <algorithm>
#include <memory>
#include <numeric>

#include "host/gui/playlist_rows.h"

namespace host {

namespace {

// Unknown lengths sort after every known one.
long lengthKey(const QTreeWidgetItem &item) {
    int ms = item.data(PlaylistColumn::length, LENGTH_ROLE).toInt();
    return ms < 0 ? std::numeric_limits<long>::max() : ms;
}

// Titles are compared as TITLE_ROLE keeps them, without the added file name: two rows shown as
// "Minuet (a.mid)" and "Minuet (b.mid)" count as equal.
QString textKey(const QTreeWidgetItem &item, int column) {
    return column == PlaylistColumn::title ? item.data(column, TITLE_ROLE).toString() : item.text(column);
}

} // namespace

bool sortRows(PlaylistView &view, int column, Qt::SortOrder order) {
    int count = view.topLevelItemCount();
    std::vector<QTreeWidgetItem *> items;
    for (int row = 0; row < count; row++)
        items.push_back(view.topLevelItem(row));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "Track 2" comes before "Track 10".
    collator.setNumericMode(true);
    auto before = [&](int left, int right) {
        const QTreeWidgetItem &a = *items[static_cast<size_t>(left)];
        const QTreeWidgetItem &b = *items[static_cast<size_t>(right)];
        int compared = column == PlaylistColumn::length
                           ? (lengthKey(a) < lengthKey(b)   ? -1
                              : lengthKey(a) > lengthKey(b) ? 1
                                                            : 0)
                           : collator.compare(textKey(a, column), textKey(b, column));
        // Descending turns the test round instead of reversing the result, so equal rows keep
        // their order there too; rows of unknown length then come first.
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    };
    std::vector<int> rowOrder(static_cast<size_t>(count));
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    // Each place receives the old number of the row that goes there: titles C, A, B ascending give
    // 1, 2, 0.
    std::stable_sort(rowOrder.begin(), rowOrder.end(), before);
    bool moved = false;
    for (int row = 0; row < count; row++)
        moved = moved || rowOrder[static_cast<size_t>(row)] != row;
    if (!moved)
        return false;
    // Rows taken out of the view lose their selection and the current row, so both are noted
    // first.
    QTreeWidgetItem *current = view.currentItem();
    std::vector<bool> selected;
    for (QTreeWidgetItem *item : items)
        selected.push_back(item->isSelected());
    // takeChildren hands the rows over without deleting them; until they are added again, only
    // `items` holds them.
    view.invisibleRootItem()->takeChildren();
    for (int from : rowOrder)
        view.addTopLevelItem(items[static_cast<size_t>(from)]);
    for (size_t i = 0; i < items.size(); i++)
        items[i]->setSelected(selected[i]);
    // NoUpdate makes the row current without touching the selection just restored.
    if (current != nullptr)
        view.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    if (view.onRowsMoved)
        view.onRowsMoved(rowOrder);
    return true;
}

void installHeaderSort(PlaylistView &view) {
    QHeaderView *header = view.header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // The last sort; the header may flip its own indicator on a click, so it is not asked.
    struct LastSort {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool sorting = false;
    };
    auto last = std::make_shared<LastSort>();
    QObject::connect(header, &QHeaderView::sectionClicked, &view, [&view, header, last](int column) {
        Qt::SortOrder order = last->column == column && last->order == Qt::AscendingOrder
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
        // Refilling the view raises rowsInserted while sortRows runs; the flag tells the handler
        // below that these rows come from the sort.
        last->sorting = true;
        sortRows(view, column, order);
        *last = {column, order, false};
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
    });
    // Rows moved or added afterwards leave the column's order: the indicator goes.
    QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, header, [header, last] {
        if (last->sorting || last->column < 0)
            return;
        last->column = -1;
        header->setSortIndicatorShown(false);
    });
}

} // namespace host
