/*
 * Builds the menu bar and ties its entries to the player. Entries for files, preferences and help
 * run the callbacks in commands, while the Play menu calls control directly. addCommand makes an
 * action, sets its keys and decides how far they reach. Repeat and Shuffle are checkable and are
 * read again from control when the Play menu is about to open.
 */
#include "host/gui/main_menus.h"

#include <QAction>

namespace host {

namespace {

constexpr int SEEK_STEP_MS = 5000;

// How far a shortcut reaches: the whole window, which is Qt's default for an action, or just the
// player area and the widgets inside it.
enum class Reach { window, playerArea };

// An empty run is allowed and makes the action do nothing by itself; Repeat and Shuffle use this
// and connect their own handlers.
QAction *addCommand(QMenu &menu, QWidget &playerArea, const char *text, const QKeySequence &keys, Reach reach,
                    std::function<void()> run) {
    QAction *action = menu.addAction(text);
    action->setShortcut(keys);
    if (reach == Reach::playerArea) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With this context Qt matches the keys against the focus in a widget that holds the
        // action, so the action must belong to playerArea as well as to the menu; otherwise the
        // keys would not work there.
        playerArea.addAction(action);
    }
    QObject::connect(action, &QAction::triggered, &menu, [run = std::move(run)] {
        if (run)
            run();
    });
    return action;
}

} // namespace

// The callbacks in commands are copied into the actions, but control is held by reference and must
// outlive the menus.
QMenu &installMainMenus(QMenuBar &menus, QWidget &playerArea, PlayerControl &control,
                        const MainMenuCommands &commands) {
    QMenu *file = menus.addMenu("&File");
    addCommand(*file, playerArea, "Add &files...", QKeySequence::Open, Reach::window, commands.addFiles);
    addCommand(*file, playerArea, "Add f&older...", Qt::CTRL | Qt::SHIFT | Qt::Key_O, Reach::window,
               commands.addFolder);
    file->addSeparator();
    addCommand(*file, playerArea, "Open p&laylist...", Qt::CTRL | Qt::Key_L, Reach::window,
               commands.openPlaylist);
    addCommand(*file, playerArea, "&Save playlist...", QKeySequence::Save, Reach::window,
               commands.savePlaylist);
    file->addSeparator();
    addCommand(*file, playerArea, "&Remove selected", Qt::Key_Delete, Reach::playerArea,
               commands.removeSelected);
    addCommand(*file, playerArea, "F&ind...", QKeySequence::Find, Reach::window, commands.find);
    file->addSeparator();
    addCommand(*file, playerArea, "&Preferences...", Qt::CTRL | Qt::Key_P, Reach::window,
               commands.preferences);
    file->addSeparator();
    addCommand(*file, playerArea, "&Quit", Qt::CTRL | Qt::Key_Q, Reach::window, commands.quit);

    QMenu *play = menus.addMenu("&Play");
    addCommand(*play, playerArea, "&Play/Pause", Qt::Key_Space, Reach::playerArea,
               [&control] { control.playPause(); });
    addCommand(*play, playerArea, "S&top", QKeySequence(), Reach::window, [&control] { control.stop(); });
    addCommand(*play, playerArea, "Pre&vious", Qt::CTRL | Qt::Key_Left, Reach::window,
               [&control] { control.previous(); });
    addCommand(*play, playerArea, "&Next", Qt::CTRL | Qt::Key_Right, Reach::window,
               [&control] { control.next(); });
    play->addSeparator();
    addCommand(*play, playerArea, "&Back 5 seconds", Qt::Key_Left, Reach::playerArea,
               [&control] { control.seekBy(-SEEK_STEP_MS); });
    addCommand(*play, playerArea, "&Forward 5 seconds", Qt::Key_Right, Reach::playerArea,
               [&control] { control.seekBy(SEEK_STEP_MS); });
    play->addSeparator();
    QAction *repeat = addCommand(*play, playerArea, "&Repeat", QKeySequence(), Reach::window, {});
    QAction *shuffle = addCommand(*play, playerArea, "S&huffle", QKeySequence(), Reach::window, {});
    for (QAction *option : {repeat, shuffle})
        option->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so the update below, made as
    // the menu opens, does not write the options back to control.
    QObject::connect(repeat, &QAction::triggered, play, [&control](bool on) { control.setRepeat(on); });
    QObject::connect(shuffle, &QAction::triggered, play, [&control](bool on) { control.setShuffle(on); });
    // The options may have been changed elsewhere (the check boxes, the bus).
    QObject::connect(play, &QMenu::aboutToShow, play, [&control, repeat, shuffle] {
        repeat->setChecked(control.repeat());
        shuffle->setChecked(control.shuffle());
    });

    // Made between Play and Help because menus stand in the bar in the order they are added.
    QMenu *song = menus.addMenu("&Song");

    QMenu *help = menus.addMenu("&Help");
    addCommand(*help, playerArea, "&Manual", Qt::Key_F1, Reach::playerArea, commands.manualPage);
    addCommand(*help, playerArea, "&Keyboard shortcuts", QKeySequence(), Reach::window,
               commands.keyboardShortcuts);
    help->addSeparator();
    addCommand(*help, playerArea, "&About studio", QKeySequence(), Reach::window, commands.about);
    return *song;
}

} // namespace host
