// The main window's widgets: the playlist view (title, composer, length), the transport buttons,
// the position and volume sliders, Repeat and Shuffle, the toolbar for the components' icons and
// the status line. It drives the playback core only through its thread-safe calls.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/gui/player_control.h"
#include "host/gui/playlist_view.h"
#include "host/gui/windowed_mode.h"

class QLabel;
class QSlider;
class QToolBar;
class QCheckBox;
class QDockWidget;

namespace host {
class ComponentDock;
class PositionBar;
class PlaylistFilter;
} // namespace host

namespace host {

class MainWindow : public QMainWindow {
  public:
    MainWindow(WindowedParts &parts, QWidget *parent);

    // Adds files and folders at the end of the playlist; answers the problems found.
    std::vector<std::string> addInputs(const std::vector<std::string> &inputs);
    // Empties the playlist.
    void clearPlaylist();
    // Refreshes the rows when the playlist was changed by someone else (a component), the
    // position, the state and the status line (with the last error shown).
    void refresh(const std::string &output, const std::string &lastError);
    QToolBar &iconBar() { return *icons; }
    QTreeWidget &playlistView() { return *view; }
    // The player's actions, as the menus and keys reach them.
    PlayerControl &player() { return control; }
    std::function<void()> onPlay;
    // A row was double-clicked or Enter pressed on it: that entry should play.
    std::function<void(int entry)> onPlayEntry;
    // An input could not be added (missing, not a song); the text says why.
    std::function<void(const std::string &problem)> onInputProblem;
    // Marks the entry's rows as failed: an icon, and the reason in their tooltip.
    void markProblem(const std::string &entry, const std::string &reason);

    // A dock for a component window's container widget.
    QDockWidget *addDock(QWidget *content, const std::string &name, const std::string &objectName,
                         std::function<void()> onUserClose);
    void removeDock(QWidget *content);
    // Tabs or floats docks until the window, width wide or less, with its controls and docks fits
    // available, the free area of its screen; answers the size the window then needs. Done again
    // by itself whenever a dock opens or docks while the window is shown, and the window grown to
    // hold them.
    QSize fitDocksToScreen(QRect available, int width);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void removeSelected();
    // The view changed the host's playlist by count edits since its revision was before: it
    // still shows it, unless someone else changed it in between.
    void ownEdits(uint64_t before, uint64_t count);
    // Shows the host's playlist as it is now.
    void showPlaylist();
    void addRow(const std::string &entry);
    void chooseFiles(bool folder);
    std::vector<ComponentDock *> openDocks() const;
    // Fits the docks and the window to its screen, after the layout's changes now under way.
    void scheduleScreenFit();
    void fitWindowToScreen();

    WindowedParts &parts;
    PlayerControl control;
    PlaylistView *view;
    PlaylistFilter *filter;
    QToolBar *icons;
    PositionBar *position;
    QSlider *volume;
    QCheckBox *repeat;
    QCheckBox *shuffle;
    QLabel *status;
    uint64_t shownRevision = 0;                               // the playlist's revision the rows show
    std::map<std::string, SongRow> rows;                      // by entry
    std::vector<std::pair<QWidget *, ComponentDock *>> docks; // by content, in the order opened
    bool screenFitScheduled = false;
};

} // namespace host
