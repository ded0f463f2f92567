// The playlist view made to follow the host's playlist after something else changed it (a
// context command that moved or deleted files).
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Rows whose entry name (kept at entryRole) is still listed stay, with what they show and whether
// they are selected, in the order of `entries`; rows of names no longer listed go; addRow is
// called, in order, for each listed name without a row and must append one.
void followEntries(QTreeWidget &view, int entryRole, const std::vector<std::string> &entries,
                   const std::function<void(const std::string &)> &addRow);

} // namespace host
