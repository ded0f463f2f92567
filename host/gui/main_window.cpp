/*
 * Holds the player's main window: playlist, transport, menus, status line and component docks.
 * User actions change the host's playlist, the core or the settings, and refresh, which has to be
 * called repeatedly from outside, brings the display back in line with them. Edits made here
 * change view and playlist together and report to ownEdits, so that refresh rebuilds the rows just
 * for changes from elsewhere. Dock changes and the showing of the window queue a screen fit, which
 * tabs or floats docks and then moves and resizes the outer window if needed.
 */
#include "host/gui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "host/gui/component_dock.h"
#include "host/gui/dock_fit.h"
#include "host/gui/help_windows.h"
#include "host/gui/main_menus.h"
#include "host/gui/playlist_columns.h"
#include "host/gui/playlist_context_menu.h"
#include "host/gui/playlist_files.h"
#include "host/gui/playlist_filter.h"
#include "host/gui/playlist_rows.h"
#include "host/gui/playlist_sort.h"
#include "host/gui/playlist_view.h"
#include "host/gui/playlist_view_sync.h"
#include "host/gui/position_bar.h"
#include "host/gui/preferences/preferences_window.h"
#include "host/gui/screen_fit.h"
#include "host/gui/song_information_window.h"
#include "host/gui/window_title.h"
#include "host/playback/playlist_builder.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace host {

namespace {} // namespace

// The owner may set onPlay after this constructor has run, so the lambda looks at it when it is
// called. The same holds for onPlayEntry below.
MainWindow::MainWindow(WindowedParts &parts, QWidget *parent)
    : QMainWindow(parent), parts(parts), control(parts, [this] {
          if (onPlay)
              onPlay();
      }) {
    // QMainWindow makes itself a top-level window; this flag turns it into a plain child that can
    // sit inside another widget. That is why window(), not this, is closed, moved and resized
    // further down.
    setWindowFlags(Qt::Widget);
    // Opaque, so a change inside it (the position moving) never repaints the platform window
    // that holds it.
    setAutoFillBackground(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    view = new PlaylistView;
    view->onFilesDropped = [this](const std::vector<std::string> &paths) { addInputs(paths); };
    view->onRowsMoved = [this](const std::vector<int> &order) {
        uint64_t before = this->parts.playlist.revision();
        if (this->parts.playlist.reorder(order))
            ownEdits(before, 1);
    };
    view->onDelete = [this] { removeSelected(); };
    view->onPlayRow = [this](int row) {
        if (onPlayEntry)
            onPlayEntry(row);
    };

    installHeaderSort(*view);
    keepSameTitlesMarked(*view);
    installColumnChooser(*view, parts.settings);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    filter = new PlaylistFilter(*view);
    layout->addWidget(filter);
    layout->addWidget(view);

    auto *transport = new QHBoxLayout;
    struct Button {
        QStyle::StandardPixmap icon;
        const char *tip;
        int code;
    };
    const Button buttons[] = {{QStyle::SP_MediaSkipBackward, "Previous", CoreButton::previous},
                              {QStyle::SP_MediaPlay, "Play", CoreButton::play},
                              {QStyle::SP_MediaPause, "Pause", CoreButton::pause},
                              {QStyle::SP_MediaStop, "Stop", CoreButton::stop},
                              {QStyle::SP_MediaSkipForward, "Next", CoreButton::next}};
    for (const Button &button : buttons) {
        auto *tool = new QToolButton;
        tool->setIcon(style()->standardIcon(button.icon));
        tool->setToolTip(button.tip);
        tool->setObjectName(button.tip);
        int code = button.code;
        connect(tool, &QToolButton::clicked, this, [this, code] {
            if (code == CoreButton::play && onPlay)
                onPlay();
            else
                dispatchSend(&this->parts.core, CoreCode::userButton, int32_t{0}, int32_t{code});
        });
        transport->addWidget(tool);
    }
    position = new PositionBar;
    position->onSeek = [this](int ms) { control.seekTo(ms); };
    transport->addWidget(position, 1);
    transport->addWidget(new QLabel("Volume"));
    volume = new QSlider(Qt::Horizontal);
    volume->setRange(0, 255);
    volume->setMaximumWidth(110);
    volume->setMinimumWidth(60);
    volume->setValue(parts.core.volume());
    connect(volume, &QSlider::valueChanged, this, [this](int value) {
        dispatchSend(&this->parts.core, CoreCode::setVolume, int32_t{0}, int32_t{value});
    });
    transport->addWidget(volume);
    // name is the label and also the settings key. A missing setting counts as off, and the box is
    // set before toggled is connected, so that loading does not write the setting back.
    auto option = [this](const char *name) {
        auto *box = new QCheckBox(name);
        box->setChecked(this->parts.settings.get(SettingsSection::settings, name).value_or("0") == "1");
        std::string setting = name;
        connect(box, &QCheckBox::toggled, this, [this, setting](bool on) {
            this->parts.settings.set(SettingsSection::settings, setting, on ? "1" : "0");
        });
        return box;
    };
    repeat = option("Repeat");
    shuffle = option("Shuffle");
    transport->addWidget(repeat);
    transport->addWidget(shuffle);
    layout->addLayout(transport);
    setCentralWidget(central);

    icons = addToolBar("Windows");
    icons->setObjectName("Gizmel icons");
    icons->setMovable(false);

    MainMenuCommands commands;
    commands.addFiles = [this] { chooseFiles(false); };
    commands.addFolder = [this] { chooseFiles(true); };
    commands.openPlaylist = [this] {
        if (std::string list = choosePlaylistToOpen(*this); !list.empty()) {
            clearPlaylist();
            addInputs({list});
        }
    };
    commands.savePlaylist = [this] { savePlaylistAs(*this, *view, this->parts.console); };
    commands.removeSelected = [this] { removeSelected(); };
    commands.preferences = [this] { openPreferencesWindow(this->parts, window()); };
    commands.quit = [this] { window()->close(); };
    commands.find = [this] {
        filter->setFocus(Qt::ShortcutFocusReason);
        filter->selectAll();
    };
    commands.keyboardShortcuts = [this] { showKeyboardShortcuts(*this, *menuBar()); };
    commands.manualPage = [this] { showManualPage(*this); };
    commands.about = [this] { showAbout(*this, this->parts.settingValue("SynthSoundFont")); };
    QMenu &songMenu = installMainMenus(*menuBar(), *central, control, commands);
    PlaylistRowCommands rowCommands;
    rowCommands.play = [this](int row) {
        if (onPlayEntry)
            onPlayEntry(row);
    };
    rowCommands.remove = [this] { removeSelected(); };
    rowCommands.information = [this](const std::string &entry) {
        showSongInformation(*this, localPath(entry), songInformation(this->parts, localPath(entry)));
    };
    installPlaylistContextMenu(*view, ENTRY_ROLE, songMenu, parts.services, rowCommands,
                               [this] { showPlaylist(); });

    status = new QLabel;
    statusBar()->addWidget(status, 1);
    showPlaylist();
}

void MainWindow::chooseFiles(bool folder) {
    std::vector<std::string> chosen;
    if (folder) {
        QString path = QFileDialog::getExistingDirectory(this, "Add folder");
        if (!path.isEmpty())
            chosen.push_back(path.toStdString());
    } else {
        for (const QString &path : QFileDialog::getOpenFileNames(this, "Add files"))
            chosen.push_back(path.toStdString());
    }
    addInputs(chosen);
}

// Expands the inputs into entries and appends them to the playlist and to the view in the same
// order, which keeps row numbers and playlist indexes equal. Problems do not hold back the entries
// that were found; they go to the console, to onInputProblem and back to the caller.
std::vector<std::string> MainWindow::addInputs(const std::vector<std::string> &inputs) {
    if (inputs.empty())
        return {};
    BuiltPlaylist built = buildPlaylist(inputs, parts.fileTypes);
    uint64_t before = parts.playlist.revision();
    for (const std::string &entry : built.entries) {
        parts.playlist.add(entry);
        addRow(entry);
    }
    ownEdits(before, built.entries.size());
    for (const std::string &problem : built.problems) {
        parts.console.error(problem);
        if (onInputProblem)
            onInputProblem(problem);
    }
    return built.problems;
}

// Marks the window's own count edits as already shown. With shownRevision and before at 7 and
// three entries added, the playlist stands at 10 and shownRevision becomes 10, so refresh keeps
// the rows. If something else made an edit in between, the playlist stands at 11, shownRevision
// stays 7 and the next refresh rebuilds the view.
void MainWindow::ownEdits(uint64_t before, uint64_t count) {
    if (shownRevision == before && parts.playlist.revision() == before + count)
        shownRevision = before + count;
}

void MainWindow::showPlaylist() {
    // Taken before the entries are read: a change that comes during the reading then leaves the
    // numbers unequal, and the next refresh reads again.
    shownRevision = parts.playlist.revision();
    std::vector<std::string> entries;
    for (int index = 0;; index++) {
        std::optional<std::string> entry = parts.playlist.entry(index);
        if (!entry)
            break;
        entries.push_back(*entry);
    }
    // Rows still listed keep their selection, so a command on selected rows leaves the rest chosen.
    followEntries(*view, ENTRY_ROLE, entries, [this](const std::string &entry) { addRow(entry); });
}

// A song goes through parts.describe when its entry is not yet in rows; later rows with the same
// entry reuse the result, which also keeps a problem noted earlier. The item must be in the view
// before markProblem, which looks for it there.
void MainWindow::addRow(const std::string &entry) {
    auto known = rows.find(entry);
    SongRow row = known != rows.end() ? known->second : parts.describe(localPath(entry));
    view->addTopLevelItem(makePlaylistRow(entry, row));
    rows[entry] = row;
    if (!row.problem.empty())
        markProblem(entry, row.problem);
}

void MainWindow::markProblem(const std::string &entry, const std::string &reason) {
    rows[entry].problem = reason;
    for (int i = 0; i < view->topLevelItemCount(); i++) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        if (item->data(0, ENTRY_ROLE).toString().toStdString() != entry)
            continue;
        item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        for (int column = 0; column < view->columnCount(); column++)
            item->setToolTip(column, QString::fromStdString(reason));
    }
}

void MainWindow::clearPlaylist() {
    view->clear();
    uint64_t before = parts.playlist.revision();
    uint64_t removed = 0;
    while (parts.playlist.remove(parts.playlist.count() - 1))
        removed++;
    ownEdits(before, removed);
}

// From the last row up, so each row's number still names its entry in the host's playlist.
void MainWindow::removeSelected() {
    std::vector<int> selected;
    for (QTreeWidgetItem *item : view->selectedItems())
        selected.push_back(view->indexOfTopLevelItem(item));
    // Sorting through the reverse iterators puts the largest first: rows 2, 5 and 3 become 5, 3,
    // 2. If row 2 went first, the old row 5 would be row 4.
    std::sort(selected.rbegin(), selected.rend());
    uint64_t before = parts.playlist.revision();
    for (int row : selected) {
        delete view->takeTopLevelItem(row);
        parts.playlist.remove(row);
    }
    // If the playlist refused one of the removals, its revision falls short of this count and the
    // next refresh rebuilds the view from the playlist.
    ownEdits(before, selected.size());
}

// Brings rows, transport and status line up to date with the playlist and the core. The rows are
// rebuilt first, because playingRow below is a playlist index used as a row number. A state of 0
// is stopped, 3 is paused and other values count as playing.
void MainWindow::refresh(const std::string &output, const std::string &lastError) {
    if (parts.playlist.revision() != shownRevision)
        showPlaylist();
    int state = parts.core.status();
    std::string song, format;
    int lengthMs = -1;
    // The row of the playing entry; the same song may stand in the playlist more than once.
    int playingRow = -1;
    if (state != 0) {
        const char *playing =
            dispatchCall<const char *>(&parts.core, CoreCode::getCurrentPlaystring, nullptr, int32_t{0});
        auto found = rows.find(playing != nullptr ? playing : "");
        if (found != rows.end()) {
            song = rowTitle(found->first, found->second);
            format = found->second.format;
            lengthMs = found->second.lengthMs;
        }
        // A row is shown as playing when the playlist's current entry is the one the core plays;
        // if they differ, playingRow stays -1 and no row is bold.
        if (playing != nullptr && parts.playlist.current() == std::string(playing))
            playingRow = parts.playlist.currentIndex();
    }
    for (int i = 0; i < view->topLevelItemCount(); i++) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        QFont font = item->font(0);
        // Only a change is set: every setFont repaints the row.
        if (font.bold() == (i == playingRow))
            continue;
        font.setBold(i == playingRow);
        for (int column = 0; column < PlaylistColumn::count; column++)
            item->setFont(column, font);
    }
    position->showPosition(state != 0, state != 0 ? parts.core.positionMs() : 0, lengthMs);
    showPlayingTitle(*window(), state != 0 ? song : "");
    // Volume, Repeat and Shuffle may have been changed elsewhere (the bus, a component).
    if (!volume->isSliderDown() && volume->value() != parts.core.volume())
        volume->setValue(parts.core.volume());
    // setChecked signals toggled on a real change, so calling it at every refresh does not write
    // the settings every time.
    repeat->setChecked(control.repeat());
    shuffle->setChecked(control.shuffle());
    std::string text = state == 0 ? "Stopped" : state == 3 ? "Paused: " + song : "Playing: " + song;
    if (!format.empty())
        text += "  |  " + format;
    text += "  |  Output: " + output;
    std::string port = parts.settingValue("MIDIOutDevName");
    text += "  |  MIDI: " + (port.empty() ? std::string("none") : port);
    if (!lastError.empty()) {
        // Just the first line of the error is shown: "Device lost", a line break and "retrying"
        // give "Device lost", and a text without a line break is kept whole.
        std::string error = lastError.substr(0, lastError.find_first_of("\r\n"));
        text += "  |  " + error;
    }
    status->setText(QString::fromStdString(text));
}

// Wraps content in a dock and remembers the pair, so removeDock can find the dock by its content.
// The dock is placed before its signals are connected; the fit for this first placing is asked for
// at the end.
QDockWidget *MainWindow::addDock(QWidget *content, const std::string &name, const std::string &objectName,
                                 std::function<void()> onUserClose) {
    auto *dock = new ComponentDock(*this, content, name, objectName);
    dock->onUserClose = std::move(onUserClose);
    dock->place();
    docks.emplace_back(content, dock);
    // A dock the user puts back into the window may make it too large for the screen.
    connect(dock, &QDockWidget::dockLocationChanged, this, [this] { scheduleScreenFit(); });
    connect(dock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (!floating)
            scheduleScreenFit();
    });
    scheduleScreenFit();
    return dock;
}

void MainWindow::removeDock(QWidget *content) {
    auto found = std::find_if(docks.begin(), docks.end(),
                              [content](const auto &dock) { return dock.first == content; });
    if (found == docks.end())
        return;
    QDockWidget *dock = found->second;
    // The entry goes before the dock does, so a screen fit that is already queued does not get a
    // deleted dock from openDocks.
    docks.erase(found);
    // The container belongs to the host's window list, not to the dock.
    content->setParent(nullptr);
    removeDockWidget(dock);
    delete dock;
}

std::vector<ComponentDock *> MainWindow::openDocks() const {
    std::vector<ComponentDock *> open;
    for (const auto &dock : docks)
        open.push_back(dock.second);
    return open;
}

QSize MainWindow::fitDocksToScreen(QRect available, int width) {
    // The window manager's frame around the window is known once it is shown.
    QWidget *frame = window();
    QSize decoration =
        frame->isVisible() ? frame->frameGeometry().size() - frame->geometry().size() : QSize();
    // Before the window is shown the size is QSize(), which is -1 by -1, and this makes it 0 by 0.
    decoration = decoration.expandedTo({0, 0});
    // Floating docks leave the menus and the icons of a window at the top of the screen free.
    const int controlsTop = decoration.height() + menuBar()->sizeHint().height() + icons->sizeHint().height();
    // At most the upper third is given up: with 900 pixels of height and controls of 90 the area
    // starts 90 down, but with 240 and 120 it starts 80 down, leaving 160 for the docks.
    QRect floatingArea = available.adjusted(0, std::min(controlsTop, available.height() / 3), 0, 0);
    return fitDocksToRoom(*this, openDocks(), width, available.size() - decoration, floatingArea);
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Only now is the frame the window manager puts around the window known.
    if (!event->spontaneous())
        scheduleScreenFit();
}

// Several dock changes in one turn of the event loop end in a single fit, which runs after Qt has
// finished the change that asked for it. A hidden window schedules nothing; showEvent asks again
// when it appears.
void MainWindow::scheduleScreenFit() {
    if (screenFitScheduled || !isVisible())
        return;
    screenFitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fit, so a dock change made by the fit itself can schedule another
        // one.
        screenFitScheduled = false;
        fitWindowToScreen();
    });
}

// Lets the docks be tabbed or floated first, then changes the outer window if it is too small for
// what remains or not wholly in the available area; otherwise the user's size and place are kept.
void MainWindow::fitWindowToScreen() {
    QWidget *frame = window();
    if (frame->screen() == nullptr)
        return;
    const QRect available = frame->screen()->availableGeometry();
    // The main window fills its frame, which may hold it with a margin.
    const QSize around = (frame->size() - size()).expandedTo({0, 0});
    // A frame of 1000 by 700 around a main window of 980 by 680 gives a margin of 20 by 20, so a
    // need of 1200 by 800 asks for a frame of 1220 by 820.
    const QSize needed = fitDocksToScreen(available, width());
    if (frame->width() >= needed.width() + around.width() &&
        frame->height() >= needed.height() + around.height() && available.contains(frame->frameGeometry()))
        return;
    const QSize decoration = (frame->frameGeometry().size() - frame->geometry().size()).expandedTo({0, 0});
    // The rectangle here and the position given to move include the window manager's frame, while
    // resize takes the size without it, so decoration is added before and taken off after.
    const QRect fitted = fittedToScreen(frame->frameGeometry(), needed + around + decoration, available);
    frame->move(fitted.topLeft());
    frame->resize(fitted.size() - decoration);
}

} // namespace host
