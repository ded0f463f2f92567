#include "host/gui/playlist_context_menu.h"

#include <QAction>
#include <QMetaObject>
#include <algorithm>
#include <set>

#include "host/api/context_commands.h"

namespace host {

namespace {

// A caption as the menu shows it: an "&" stands for itself, not for a shortcut.
QString caption(const std::string &text) {
    return QString::fromStdString(text).replace('&', "&&");
}

// The entries grouped by submenu, the groups in the order they first appear.
std::vector<std::vector<ContextCommandEntry>> bySubmenu(std::vector<ContextCommandEntry> entries) {
    std::vector<std::vector<ContextCommandEntry>> groups;
    for (ContextCommandEntry &entry : entries) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &existing) {
            return existing.front().submenu == entry.submenu;
        });
        if (group == groups.end())
            groups.push_back({std::move(entry)});
        else
            group->push_back(std::move(entry));
    }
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
        if (std::all_of(group.begin(), group.end(), [](const auto &entry) { return entry.separator; }))
            continue;
        QMenu *target = &menu;
        if (!group.front().submenu.empty()) {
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
            action->setCheckable(entry.checked);
            action->setChecked(entry.checked);
            QObject *runner = &owner;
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

void installPlaylistContextMenu(QTreeWidget &view, int entryRole, QMenu &songMenu, ServiceRegistry &services,
                                std::function<void()> ran) {
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                     [&view, entryRole, &services, ran](const QPoint &at) {
                         std::vector<std::string> names = selectedEntries(view, entryRole);
                         if (names.empty())
                             return;
                         QMenu menu(&view);
                         if (addContextCommands(menu, view, services, names, ran))
                             menu.exec(view.viewport()->mapToGlobal(at));
                     });
    QObject::connect(&songMenu, &QMenu::aboutToShow, &view, [&view, entryRole, &songMenu, &services, ran] {
        for (QMenu *submenu : songMenu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            submenu->deleteLater();
        songMenu.clear();
        std::vector<std::string> names = selectedEntries(view, entryRole);
        if (names.empty())
            songMenu.addAction("No song selected")->setEnabled(false);
        else if (!addContextCommands(songMenu, view, services, names, ran))
            songMenu.addAction("No commands for the selected songs")->setEnabled(false);
    });
}

} // namespace host
