// Sorting the playlist by a click on a column header: the rows, and with them the order the
// songs play in, take the column's order (a second click on the same header reverses it; equal
// rows keep their order). The view reports the new order as a drag of its rows does.
#pragma once

#include "host/gui/playlist_view.h"

namespace host {

// Makes the view's headers sort it.
void installHeaderSort(PlaylistView &view);

// Puts the rows in the column's order and reports it through the view's onRowsMoved; false when
// they were in that order already.
bool sortRows(PlaylistView &view, int column, Qt::SortOrder order);

} // namespace host
