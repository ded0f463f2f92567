/*
 * Refills the view from a list of entry names, reusing the rows it already has. Every row is taken
 * out first, then put back or made anew in the list's order, so a row that addRow appends lands in
 * its right place.
 */
#include "host/gui/playlist_view_sync.h"

#include <deque>
#include <map>
#include <set>

namespace host {

void followEntries(QTreeWidget &view, int entryRole, const std::vector<std::string> &entries,
                   const std::function<void(const std::string &)> &addRow) {
    // Noted first, because rows lose their selection on leaving the view.
    std::set<QTreeWidgetItem *> selected;
    for (QTreeWidgetItem *item : view.selectedItems())
        selected.insert(item);
    // The rows by name; a name listed twice has two rows, taken in their old order.
    std::map<std::string, std::deque<QTreeWidgetItem *>> rows;
    for (QTreeWidgetItem *item : view.invisibleRootItem()->takeChildren())
        rows[item->data(0, entryRole).toString().toStdString()].push_back(item);
    for (const std::string &entry : entries) {
        auto found = rows.find(entry);
        if (found == rows.end() || found->second.empty()) {
            addRow(entry);
            continue;
        }
        QTreeWidgetItem *item = found->second.front();
        found->second.pop_front();
        view.addTopLevelItem(item);
        item->setSelected(selected.count(item) != 0);
    }
    // Rows still queued belong to no view any more, so they are deleted here; with a name listed
    // once but shown twice, the second row goes.
    for (auto &[name, left] : rows)
        for (QTreeWidgetItem *item : left)
            delete item;
}

} // namespace host
