/*
 * Fills two menus with the same commands: one created for each context menu request on the view,
 * and the lasting song menu, refilled whenever it opens. Both take the entry names of the selected
 * rows, add the player's own row commands first and then the services' commands, grouped by
 * submenu. What a click needs is copied into its lambda, because the lists it came from are gone
 * by then. The services are captured by reference and must outlive the connections.
 */
#include "host/gui/playlist_context_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <set>

#include "host/api/context_commands.h"
#include "host/playback/playlist.h"

namespace host {

namespace {

// A caption as the menu shows it: an "&" stands for itself, not for a shortcut.
QString caption(const std::string &text) {
    return QString::fromStdString(text).replace('&', "&&");
}

// The entries grouped by submenu, the groups in the order they first appear.
std::vector<std::vector<ContextCommandEntry>> bySubmenu(std::vector<ContextCommandEntry> entries) {
    // A vector searched from the front keeps the groups in order of first appearance, which a map
    // keyed by caption would lose.
    std::vector<std::vector<ContextCommandEntry>> groups;
    for (ContextCommandEntry &entry : entries) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &existing) {
            // A group is created with its first entry, so front() exists here and in
            // addContextCommands.
            return existing.front().submenu == entry.submenu;
        });
        if (group == groups.end())
            groups.push_back({std::move(entry)});
        else
            group->push_back(std::move(entry));
    }
    // Sorted within each group only, so sort values never move a submenu. The sort is stable:
    // values 2, 1, 2 become 1, then the two 2s in their listed order.
    for (auto &group : groups)
        std::stable_sort(group.begin(), group.end(), [](const auto &left, const auto &right) {
            return left.sortValue < right.sortValue;
        });
    return groups;
}

} // namespace

bool addContextCommands(QMenu &menu, QObject &owner, ServiceRegistry &services,
                        const std::vector<std::string> &names, std::function<void()> ran) {
    bool any = false;
    for (const auto &group : bySubmenu(listContextCommands(services, names))) {
        // A group of nothing but separators would give an empty submenu or stray lines; it is left
        // out and does not count as a command.
        if (std::all_of(group.begin(), group.end(), [](const auto &entry) { return entry.separator; }))
            continue;
        QMenu *target = &menu;
        if (!group.front().submenu.empty()) {
            // Being a child of the menu, the submenu is deleted with it; the song menu's refill
            // also finds old submenus through this parentage.
            target = new QMenu(caption(group.front().submenu), &menu);
            menu.addMenu(target);
        }
        for (const ContextCommandEntry &entry : group) {
            if (entry.separator) {
                target->addSeparator();
                continue;
            }
            QAction *action = target->addAction(caption(entry.text));
            action->setEnabled(entry.enabled);
            // Only a ticked entry is made checkable; an unticked one is a plain action.
            action->setCheckable(entry.checked);
            action->setChecked(entry.checked);
            QObject *runner = &owner;
            // The owner is the context of both the connection and the queued call, so Qt drops
            // either when the owner is destroyed. The menu could not serve for the queued call, as
            // a context menu is a local that may be gone before the call runs.
            QObject::connect(action, &QAction::triggered, runner, [runner, &services, names, entry, ran] {
                // Queued: the command's dialogs open once the menu is gone.
                QMetaObject::invokeMethod(
                    runner,
                    [&services, names, entry, ran] {
                        runContextCommand(services, names, entry);
                        if (ran)
                            ran();
                    },
                    Qt::QueuedConnection);
            });
            any = true;
        }
    }
    return any;
}

std::vector<std::string> selectedEntries(const QTreeWidget &view, int entryRole) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    // Walks the rows by index because selectedItems() does not promise the view's order. Selected
    // rows holding a, b, a give a, b.
    for (int i = 0; i < view.topLevelItemCount(); i++) {
        QTreeWidgetItem *item = view.topLevelItem(i);
        if (!item->isSelected())
            continue;
        std::string name = item->data(0, entryRole).toString().toStdString();
        // A song listed twice is still one file.
        if (!name.empty() && seen.insert(name).second)
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> foldersOf(const std::vector<std::string> &entries) {
    std::vector<std::string> folders;
    for (const std::string &entry : entries) {
        // Folders are compared as text: /m/a.mod, /m/b.mod and /n/c.mod give /m and /n.
        std::string folder = std::filesystem::path(localPath(entry)).parent_path().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

void addRowCommands(QMenu &menu, QTreeWidget &view, int entryRole, const PlaylistRowCommands &commands) {
    QTreeWidgetItem *current = view.currentItem();
    // The current row need not be selected, for instance after a Ctrl+click took it out of the
    // selection. The first selected item then stands in, so that Play and Song information stay
    // within the selection.
    if (current == nullptr || !current->isSelected()) {
        QList<QTreeWidgetItem *> selected = view.selectedItems();
        current = selected.isEmpty() ? nullptr : selected.front();
    }
    std::vector<std::string> names = selectedEntries(view, entryRole);
    if (current == nullptr || names.empty())
        return;
    // Row and entry are read as the menu is filled, not at the click; the row number holds as long
    // as no row above it is added or removed meanwhile.
    int row = view.indexOfTopLevelItem(current);
    std::string entry = current->data(0, entryRole).toString().toStdString();
    QObject::connect(menu.addAction("&Play"), &QAction::triggered, &view, [commands, row] {
        if (commands.play)
            commands.play(row);
    });
    QObject::connect(menu.addAction("&Remove from playlist"), &QAction::triggered, &view, [commands] {
        if (commands.remove)
            commands.remove();
    });
    QObject::connect(menu.addAction("Show in &folder"), &QAction::triggered, &view, [names] {
        // Three songs from one folder ask the desktop to open it once.
        for (const std::string &folder : foldersOf(names))
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    });
    QObject::connect(menu.addAction("Song &information"), &QAction::triggered, &view, [commands, entry] {
        if (commands.information)
            commands.information(entry);
    });
    menu.addSeparator();
}

void installPlaylistContextMenu(QTreeWidget &view, int entryRole, QMenu &songMenu, ServiceRegistry &services,
                                const PlaylistRowCommands &commands, std::function<void()> ran) {
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                     [&view, entryRole, &services, commands, ran](const QPoint &at) {
                         // The row under the pointer is the one the commands act on.
                         if (QTreeWidgetItem *under = view.itemAt(at);
                             under != nullptr && !under->isSelected()) {
                             // A request on an already selected row keeps the whole selection; on
                             // an unselected row it selects that row alone.
                             view.clearSelection();
                             under->setSelected(true);
                         }
                         // NoUpdate makes the row current without touching the selection, which
                         // the default call would replace. With several rows selected,
                         // addRowCommands thus takes the one under the pointer for Play and Song
                         // information.
                         if (QTreeWidgetItem *under = view.itemAt(at))
                             view.setCurrentItem(under, 0, QItemSelectionModel::NoUpdate);
                         std::vector<std::string> names = selectedEntries(view, entryRole);
                         if (names.empty())
                             return;
                         QMenu menu(&view);
                         addRowCommands(menu, view, entryRole, commands);
                         addContextCommands(menu, view, services, names, ran);
                         // A scroll area reports this position in viewport coordinates, so it is
                         // mapped from the viewport and not from the view.
                         menu.exec(view.viewport()->mapToGlobal(at));
                     });
    QObject::connect(&songMenu, &QMenu::aboutToShow, &view,
                     [&view, entryRole, &songMenu, &services, commands, ran] {
                         // clear() removes the actions but not the submenu objects, which are
                         // children of the menu; without this loop they would pile up with each
                         // opening.
                         for (QMenu *submenu : songMenu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
                             submenu->deleteLater();
                         songMenu.clear();
                         std::vector<std::string> names = selectedEntries(view, entryRole);
                         if (names.empty()) {
                             songMenu.addAction("No song selected")->setEnabled(false);
                             return;
                         }
                         addRowCommands(songMenu, view, entryRole, commands);
                         // The row commands are already in the menu here, so this line appears
                         // below their separator.
                         if (!addContextCommands(songMenu, view, services, names, ran))
                             songMenu.addAction("No commands for the selected songs")->setEnabled(false);
                     });
}

} // namespace host
