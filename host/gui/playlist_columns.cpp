/*
 * Applies and stores the hidden columns as one comma-separated setting. installColumnChooser reads
 * it into the view once, then builds a fresh menu for each context menu request on the header. A
 * toggle changes the view first, and the whole list is then written back from the view's own
 * state. The store is captured by reference, so it must outlive the view's connections.
 */
#include "host/gui/playlist_columns.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include "host/gui/playlist_rows.h"

namespace host {

namespace {

constexpr const char *HIDDEN_COLUMNS_SETTING = "PlaylistHiddenColumns";
constexpr const char *DEFAULT_HIDDEN = "File,Format";

void showChosen(QTreeWidget &view, SettingsStore &settings) {
    QStringList hidden =
        QString::fromStdString(settings.get(SettingsSection::privateConfiguration, HIDDEN_COLUMNS_SETTING)
                                   .value_or(DEFAULT_HIDDEN))
            .split(',', Qt::SkipEmptyParts);
    // Columns are matched by name, so renaming one in PLAYLIST_COLUMN_NAMES loses a stored choice
    // for it. The loop starts after the title, which therefore cannot be hidden by the setting.
    for (int column = PlaylistColumn::composer; column < PlaylistColumn::count; column++)
        view.setColumnHidden(column, hidden.contains(PLAYLIST_COLUMN_NAMES[column]));
}

void keepChoice(QTreeWidget &view, SettingsStore &settings) {
    QStringList hidden;
    for (int column = PlaylistColumn::composer; column < PlaylistColumn::count; column++)
        if (view.isColumnHidden(column))
            hidden << PLAYLIST_COLUMN_NAMES[column];
    settings.set(SettingsSection::privateConfiguration, HIDDEN_COLUMNS_SETTING,
                 hidden.join(',').toStdString());
}

} // namespace

void fillColumnMenu(QMenu &menu, QTreeWidget &view, SettingsStore &settings) {
    for (int column = PlaylistColumn::composer; column < PlaylistColumn::count; column++) {
        QAction *action = menu.addAction(PLAYLIST_COLUMN_NAMES[column]);
        action->setCheckable(true);
        // Set before toggled is connected, so that filling the menu does not write the setting.
        action->setChecked(!view.isColumnHidden(column));
        QObject::connect(action, &QAction::toggled, &view, [&view, &settings, column](bool shown) {
            view.setColumnHidden(column, !shown);
            keepChoice(view, settings);
        });
    }
}

void installColumnChooser(QTreeWidget &view, SettingsStore &settings) {
    showChosen(view, settings);
    QHeaderView *header = view.header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, &view,
                     [&view, &settings, header](QPoint at) {
                         QMenu menu(&view);
                         fillColumnMenu(menu, view, settings);
                         // exec returns once the menu has closed, so the local menu outlives the
                         // choice made in it.
                         menu.exec(header->mapToGlobal(at));
                     });
}

} // namespace host
