// What a person finds in the main window besides the playlist itself: the filter field, sorting by
// the headers (the songs then play in the shown order), the columns kept between runs, songs of
// the same title told apart, the keys and where they act, the times beside the position slider, the
// window title, the row menu and the Help windows.
#include "host/gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/cli/clock_text.h"
#include "host/gui/help_windows.h"
#include "host/gui/playback_starter.h"
#include "host/gui/playlist_columns.h"
#include "host/gui/playlist_context_menu.h"
#include "host/gui/playlist_files.h"
#include "host/gui/playlist_rows.h"
#include "host/gui/position_bar.h"
#include "host/gui/song_information_window.h"
#include "platform/window/event_loop.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "tests/support/fake_converter.h"
#include "tests/support/temporary_folder.h"

namespace {

using Strings = std::vector<std::string>;

// Songs of silent blocks that go on while held, noting the order they are played in.
class HeldSongs : public Dispatchable {
  public:
    virtual ~HeldSongs() = default;
    // Atomic, and the list of songs behind a mutex, so a test may change the one and read the
    // other while dispatch runs on another thread.
    std::atomic<bool> hold{true};
    // Returns a copy made under the lock, so the caller can compare it while further songs are
    // being noted.
    Strings played() {
        std::lock_guard<std::mutex> guard(lock);
        return songs;
    }
    // Plays the converter for every file. Being asked whether it can convert a path is what counts
    // as a song being played, so the tests' lists hold one name for each such question. Messages
    // it does not know return 0 and leave the result untouched.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        if (message == ConverterCode::canConvertFrom) {
            std::string path = dispatchArgument<const char *>(arguments, argumentCount, 1);
            std::lock_guard<std::mutex> guard(lock);
            // Keeps only the part after the last slash, since the folder is a different one in
            // each run.
            songs.push_back(path.substr(path.find_last_of('/') + 1));
        } else if (message == ConverterCode::processData) {
            // Answering 0 without adding a chunk ends the song, so clearing hold finishes a
            // running song at its next request for data and later songs at their first.
            if (!hold) {
                dispatchResult<int32_t>(result, 0);
                return 1;
            }
            // Keeps a held song from spinning at full speed, as its blocks cost nothing to make.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Dispatchable *chunks = dispatchArgument<Dispatchable *>(arguments, argumentCount, 1);
            // Hands over 160 bytes each time: 80 samples of two bytes, all zero. The block is a
            // member, so it outlives the call.
            dispatchSend(chunks, ChunkListCode::addChunk, "PCM", static_cast<const void *>(block),
                         static_cast<int32_t>(sizeof block), static_cast<Dispatchable *>(&info));
        } else if (message != ConverterCode::getInfos) {
            return 0;
        }
        dispatchResult<int32_t>(result, 1);
        return 1;
    }

  private:
    std::mutex lock;
    Strings songs;
    int16_t block[80] = {};
    support::BlockFormat info{8000, 16, 1};
};

// What the window is told about a file. An empty title means the file name is shown, and a length
// of -1 that it is not known.
struct Song {
    const char *file, *title, *composer;
    int lengthMs;
};
// The first two share title and composer, so only the file name tells them apart. Their lengths
// both show as 0:50 but still differ for sorting. The last knows nothing about itself and tests
// the fallbacks. Many expectations below count on this order.
const Song SONGS[] = {{"minuet.mid", "Minuet in G", "Petzold", 49600},
                      {"minuet.esq", "Minuet in G", "Petzold", 50200},
                      {"rag.pc", "Maple Leaf Rag", "Joplin", 3725400},
                      {"waltz.pc", "", "", -1}};

// A whole player around the real main window, with the converter and the audio sink replaced. The
// window's callbacks lead to the starter, the starter to the core, and the core through the
// registered factory to the held songs.
class PlayerWindowTest : public testing::Test {
  protected:
    PlayerWindowTest() {
        fileTypes.add("*.pc", "Pianocorder files");
        // The files only have to exist. Their contents are never a real song, as titles and
        // lengths come from the table through the describing function in parts.
        for (const Song &song : SONGS)
            std::ofstream(folder.path(song.file)) << "song";
        services.registerFactory(&songFactory);
        // Passing -1 names no particular entry, while onPlayEntry passes the one chosen. In the
        // sorting test -1 plays the whole list from its first song.
        window.onPlay = [this] { starter.playFrom(-1); };
        window.onPlayEntry = [this](int entry) { starter.playFrom(entry); };
        window.resize(800, 500);
        window.show();
        window.activateWindow();
        // Key presses and focus only work as a person sees them in an active window, so every test
        // starts after the activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The hold must go first, or a held song would keep supplying data. The wait then makes sure
    // playing is over before the songs, the sink and the other members it uses are destroyed.
    ~PlayerWindowTest() override {
        songs.hold = false;
        core.stop();
        core.wait();
    }
    void addAll() {
        std::vector<std::string> paths;
        for (const Song &song : SONGS)
            paths.push_back(folder.path(song.file));
        window.addInputs(paths);
        // Lets the work that adding has queued finish, so the tests can read the rows straight
        // away.
        platform::processPendingEvents();
    }
    QTreeWidget &view() { return window.playlistView(); }
    // Reads the texts of one column from top to bottom, leaving out the rows the filter has
    // hidden.
    Strings shown(int column = 0) {
        Strings texts;
        for (int i = 0; i < view().topLevelItemCount(); i++)
            if (!view().topLevelItem(i)->isHidden())
                texts.push_back(view().topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    // Reads the order from the playlist itself and not from the view, so comparing it with shown()
    // proves that sorting moved the songs and not only the rows.
    Strings playlistFiles() {
        Strings files;
        for (int i = 0; i < playlist.count(); i++) {
            std::string path = host::localPath(*playlist.entry(i));
            files.push_back(path.substr(path.find_last_of('/') + 1));
        }
        return files;
    }
    // Finds an entry by its visible text, comparing without the "&" that marks the underlined
    // letter. The text is a copy, so the action keeps its own. A miss is a failure and returns
    // null, which a caller must check before using it.
    QAction *menuAction(const QString &menu, const QString &text) {
        for (QAction *title : window.menuBar()->actions())
            if (title->text().remove('&') == menu)
                for (QAction *action : title->menu()->actions())
                    if (action->text().remove('&') == text)
                        return action;
        ADD_FAILURE() << "no " << menu.toStdString() << " > " << text.toStdString();
        return nullptr;
    }
    // Runs the event loop between looks, for up to 500 rounds, because the window's timers and
    // queued calls would stand still during a plain sleep. The condition is asked once more at the
    // end and fails the test if it is still false.
    void waitFor(const std::function<bool()> &done) {
        for (int i = 0; i < 500 && !done(); i++)
            platform::processEventsFor(10);
        EXPECT_TRUE(done());
    }
    void refresh() { window.refresh("null", ""); }

    // The members depend on this order. The folder comes first because the settings and XML files
    // are given paths in it, and it is removed last. The window comes last, so it is destroyed
    // before everything that parts refers to.
    support::TemporaryFolder folder{"studio-player-window"};
    host::SettingsStore settings{folder.path("settings.txt")};
    host::ServiceRegistry services;
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::Console console{host::Verbosity::quiet};
    host::Playlist playlist;
    host::PlaybackCore core{{services, playlist, fileTypes, texts, settings, console, nullptr}};
    HeldSongs songs;
    support::SingleConverterFactory songFactory{songs};
    std::unique_ptr<host::AudioSink> sink = host::makeNullSink(false);
    host::ProgressBar progress{console, false};
    host::PlaybackStarter starter{core, *sink, progress};
    host::CfgRegistry cfgItems;
    host::MetadataStore metadata;
    host::XmlFiles xmlFiles{folder.folder().string()};
    host::HostApiObject hostApi{{services, cfgItems, settings, metadata, xmlFiles, fileTypes, texts, console,
                                 folder.folder().string()}};
    host::WindowedParts parts{services,
                              hostApi,
                              core,
                              playlist,
                              fileTypes,
                              settings,
                              console,
                              [](const std::string &path) {
                                  // Stands in for reading the song. The slash before the name
                                  // makes the whole file name match, so "xrag.pc" would not pass
                                  // for "rag.pc". A path outside the table gives a default row.
                                  host::SongRow row;
                                  for (const Song &song : SONGS)
                                      if (path.ends_with(std::string("/") + song.file))
                                          row = {song.title, song.composer,
                                                 "Format of " + std::string(song.file), song.lengthMs, ""};
                                  return row;
                              },
                              [](const char *) { return std::string(); }};
    host::MainWindow window{parts, nullptr};
};

TEST_F(PlayerWindowTest, SameTitlesShowTheirFileNamesAndLengthsAreRounded) {
    addAll();
    EXPECT_EQ(shown(), (Strings{"Minuet in G (minuet.mid)", "Minuet in G (minuet.esq)", "Maple Leaf Rag",
                                "waltz.pc"}));
    // Lengths are rounded to whole seconds: 49600 and 50200 ms both give 50, and 3725400 ms gives
    // 3725 seconds, which is 1:02:05. The unknown length stays empty.
    EXPECT_EQ(shown(2), (Strings{"0:50", "0:50", "1:02:05", ""}));
    // With one of the two minuets gone the title is unique again, so the file name after it must
    // disappear from the row that stays.
    view().topLevelItem(1)->setSelected(true);
    QTest::keyClick(&view(), Qt::Key_Delete);
    platform::processPendingEvents();
    EXPECT_EQ(shown(), (Strings{"Minuet in G", "Maple Leaf Rag", "waltz.pc"}));
}

TEST(PlaylistRows, ASongWithoutAFormatGetsItsFileTypes) {
    host::FileTypes types;
    types.add("*.pc", "Pianocorder files");
    types.add("*.fil;*.esq", "Yamaha ESEQ");
    // The extension matches in any case, and the plural "files" becomes "file" for a single song.
    EXPECT_EQ(types.formatOf("/songs/Waltz.PC"), "Pianocorder file");
    EXPECT_EQ(types.formatOf("/songs/a.esq"), "Yamaha ESEQ");
    // Only the file's own ending counts: the ".pc" here belongs to the folder.
    EXPECT_EQ(types.formatOf("/songs.pc/a.mid"), "");
}

TEST_F(PlayerWindowTest, TheFilterNarrowsByTitleComposerAndFileNameAsOneTypes) {
    addAll();
    QAction *find = menuAction("File", "Find...");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->shortcut(), QKeySequence("Ctrl+F"));
    // Pressed in the list, so the shortcut has to move the focus into the filter field.
    QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier);
    auto *filter = window.findChild<QLineEdit *>("Filter");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->hasFocus());
    // Case is ignored, and each word may match in a different place: "petz .mid" takes its first
    // word from the composer and its second from the file name, which leaves one of the two
    // minuets.
    const struct {
        const char *typed;
        Strings rows;
    } cases[] = {
        {"MINUET", {"Minuet in G (minuet.mid)", "Minuet in G (minuet.esq)"}},
        {"joplin", {"Maple Leaf Rag"}},
        {"esq", {"Minuet in G (minuet.esq)"}},
        {"petz .mid", {"Minuet in G (minuet.mid)"}},
        {"nothing", {}},
        {"", {"Minuet in G (minuet.mid)", "Minuet in G (minuet.esq)", "Maple Leaf Rag", "waltz.pc"}}};
    for (const auto &one : cases) {
        filter->clear();
        // Typed key by key, so the filter has to follow each change of the text.
        QTest::keyClicks(filter, one.typed);
        EXPECT_EQ(shown(), one.rows) << one.typed;
    }
    // A row that joins while filtering is filtered too; a hidden row is never left selected.
    QTest::keyClicks(filter, "rag");
    view().selectAll();
    // A second entry for the same file, making five rows. Its title does not match "rag", so it
    // must join hidden.
    window.addInputs({folder.path("minuet.mid")});
    EXPECT_EQ(shown(), (Strings{"Maple Leaf Rag"}));
    filter->clear();
    QTest::keyClicks(filter, "minuet");
    // The rag selected above is hidden by the new filter and must have lost its selection, or
    // Delete would remove a row nobody sees.
    EXPECT_TRUE(view().selectedItems().isEmpty());
    // Escape empties the filter, which brings back all five rows, and returns the keys to the
    // list.
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_TRUE(view().hasFocus());
}

TEST_F(PlayerWindowTest, AHeaderClickSortsAndTheSongsPlayInTheShownOrder) {
    addAll();
    // Clicks inside the header's viewport, the widget that receives its mouse events, a few pixels
    // right of the section's left edge and halfway down.
    auto clickHeader = [this](int column) {
        QHeaderView *header = view().header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(2);
    // Sorted by the exact milliseconds, 49600 before 50200, though both show 0:50. The song
    // without a length counts as the longest.
    EXPECT_EQ(playlistFiles(), (Strings{"minuet.mid", "minuet.esq", "rag.pc", "waltz.pc"}));
    clickHeader(2);
    // The second click on the same header turns the order round, the unknown length included.
    EXPECT_EQ(playlistFiles(), (Strings{"waltz.pc", "rag.pc", "minuet.esq", "minuet.mid"}));
    // Another column starts ascending again. The esq file stands before the mid file because the
    // descending sort by length left them so.
    clickHeader(0);
    // Equal titles keep the order they had.
    EXPECT_EQ(playlistFiles(), (Strings{"rag.pc", "minuet.esq", "minuet.mid", "waltz.pc"}));
    EXPECT_EQ(shown(), (Strings{"Maple Leaf Rag", "Minuet in G (minuet.esq)", "Minuet in G (minuet.mid)",
                                "waltz.pc"}));
    // Each song now ends at its first request for data, so the wait returns after the whole list
    // has been played.
    songs.hold = false;
    starter.playFrom(-1);
    core.wait();
    EXPECT_EQ(songs.played(), playlistFiles());
    EXPECT_TRUE(view().header()->isSortIndicatorShown());
    // The new row goes to the end, so the arrow in the header would claim an order that no longer
    // holds.
    window.addInputs({folder.path("minuet.mid")});
    EXPECT_FALSE(view().header()->isSortIndicatorShown()) << "a row joined out of the order";
}

TEST_F(PlayerWindowTest, ChosenColumnsAreKeptForTheNextWindow) {
    addAll();
    // Columns 3 and 4 start hidden, and the checks below tell the one that was chosen from the one
    // left alone.
    EXPECT_TRUE(view().isColumnHidden(3));
    EXPECT_TRUE(view().isColumnHidden(4));
    QMenu menu;
    host::fillColumnMenu(menu, view(), settings);
    // Triggering an entry switches its column over: Format was hidden and appears, Composer was
    // visible and goes.
    for (QAction *action : menu.actions())
        if (action->text() == "Format" || action->text() == "Composer")
            action->trigger();
    EXPECT_FALSE(view().isColumnHidden(4));
    EXPECT_EQ(shown(4)[2], "Format of rag.pc");
    // Built from the same parts, so the settings store is the only way the choice can reach it.
    host::MainWindow next{parts, nullptr};
    EXPECT_TRUE(next.playlistView().isColumnHidden(1));
    EXPECT_TRUE(next.playlistView().isColumnHidden(3));
    EXPECT_FALSE(next.playlistView().isColumnHidden(4));
}

TEST_F(PlayerWindowTest, KeysActInThePlayerAndLeaveTheDockedWindowsTheirs) {
    addAll();
    std::map<std::string, int> triggered;
    const std::pair<const char *, const char *> watched[] = {
        {"Play", "Play/Pause"}, {"Play", "Back 5 seconds"}, {"Play", "Forward 5 seconds"},
        {"Play", "Next"},       {"Play", "Previous"},       {"Help", "Manual"},
        {"File", "Quit"},       {"File", "Preferences..."}};
    for (const auto &[menu, text] : watched) {
        QAction *action = menuAction(menu, text);
        ASSERT_NE(action, nullptr) << text;
        // Copied into the handler, so each one counts under its own name after the loop has moved
        // on.
        std::string name = text;
        QObject::connect(action, &QAction::triggered, [&triggered, name] { triggered[name]++; });
    }
    EXPECT_EQ(menuAction("Play", "Play/Pause")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(menuAction("File", "Add folder...")->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(menuAction("Play", "Next")->shortcut(), QKeySequence("Ctrl+Right"));

    view().setFocus();
    // The first song must keep playing while the keys are tried. If it ended by itself, the second
    // entry in the played list would not prove that Ctrl+Right worked.
    songs.hold = true;
    starter.playFrom(0);
    waitFor([this] { return core.status() == 1; });
    // Status 1 is playing and 3 is paused, and Space has to lead from each to the other.
    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_EQ(core.status(), 3) << "Space pauses";
    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_EQ(core.status(), 1) << "Space plays on";
    // The plain arrows move within the song and Ctrl+Right goes to the next one. The list below
    // must hold exactly two names, so neither seek may start a song anew.
    QTest::keyClick(&view(), Qt::Key_Left);
    QTest::keyClick(&view(), Qt::Key_Right);
    QTest::keyClick(&view(), Qt::Key_Right, Qt::ControlModifier);
    waitFor([this] { return songs.played().size() == 2; });
    EXPECT_EQ(songs.played(), (Strings{"minuet.mid", "minuet.esq"}));
    QTest::keyClick(&view(), Qt::Key_F1);
    EXPECT_NE(window.findChild<QDialog *>("ManualPage"), nullptr);
    // Compares the whole map, so it also proves that Previous, Quit and Preferences were not
    // triggered: an action that never ran has no entry.
    EXPECT_EQ(
        triggered,
        (std::map<std::string, int>{
            {"Back 5 seconds", 1}, {"Forward 5 seconds", 1}, {"Manual", 1}, {"Next", 1}, {"Play/Pause", 2}}));

    // In a docked component window, Space and F1 are that window's keys.
    struct KeyCounter : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent *) override { keys++; }
    };
    auto *control = new KeyCounter;
    control->setFocusPolicy(Qt::StrongFocus);
    control->resize(200, 100);
    window.addDock(control, "Pianocorder Control", "control", {});
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_EQ(control->keys, 2);
    // Unchanged since before the dock: the two keys went to the control and to no menu entry.
    EXPECT_EQ(triggered["Manual"], 1);
    EXPECT_EQ(triggered["Play/Pause"], 2);
    // Taken out of the window before it is deleted, so that no dock is left around a widget that
    // is gone.
    window.removeDock(control);
    delete control;
}

TEST_F(PlayerWindowTest, TimesFollowThePlaceAndAClickOnTheGrooveSeeksThere) {
    host::PositionBar bar;
    std::vector<int> seeks;
    bar.onSeek = [&seeks](int ms) { seeks.push_back(ms); };
    bar.resize(400, 30);
    bar.show();
    // Elapsed time drops the fraction, and the remaining time is the rounded length less those
    // whole seconds. For 12900 of 49600 ms that is 12 and 50 - 12 = 38, where the bare difference
    // of 36700 ms would give 37. The two times therefore add up to the length in the list, and at
    // the very end one second is still left.
    const struct {
        int positionMs, lengthMs;
        const char *elapsed, *remaining;
    } cases[] = {{0, 49600, "0:00", "-0:50"},
                 {12900, 49600, "0:12", "-0:38"},
                 {49600, 49600, "0:49", "-0:01"},
                 {3599000, 3725400, "59:59", "-2:06"},
                 {3661000, 3725400, "1:01:01", "-1:04"}};
    for (const auto &one : cases) {
        bar.showPosition(true, one.positionMs, one.lengthMs);
        EXPECT_EQ(bar.elapsedText().toStdString(), one.elapsed);
        EXPECT_EQ(bar.remainingText().toStdString(), one.remaining);
    }
    // With nothing playing there is no place to show or to seek to, even though a length is given.
    bar.showPosition(false, 0, 49600);
    EXPECT_EQ(bar.elapsedText(), "");
    EXPECT_FALSE(bar.slider().isEnabled());

    bar.showPosition(true, 0, 100000);
    QSlider &slider = bar.slider();
    // Three quarters of the slider's width stands for about 75000 of the 100000 ms.
    QPoint threeQuarters(slider.width() * 3 / 4, slider.height() / 2);
    QTest::mousePress(&slider, Qt::LeftButton, {}, threeQuarters);
    // While held, the times show the handle's place, not the song's.
    bar.showPosition(true, 1000, 100000);
    // The update to 1000 ms must not pull the handle away from under the mouse.
    EXPECT_GT(slider.value(), 60000);
    EXPECT_EQ(bar.elapsedText().toStdString(), host::clockText(slider.value() / 1000));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, threeQuarters);
    // Press and release together make one seek. The tolerance leaves room for the handle's width,
    // since the slider's pixels do not map exactly to its range.
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_NEAR(seeks[0], 75000, 5000);
}

TEST_F(PlayerWindowTest, TheTitleNamesThePlayingSong) {
    addAll();
    // Entry 2 is the rag. It stays playing because hold is still set, so the title can be read in
    // peace.
    starter.playFrom(2);
    waitFor([this] { return !songs.played().empty(); });
    refresh();
    EXPECT_EQ(window.windowTitle().toStdString(), "Maple Leaf Rag \u2013 studio");
    core.stop();
    core.wait();
    // The title follows at a refresh, so both the playing song and its end need one before they
    // are checked.
    refresh();
    EXPECT_EQ(window.windowTitle().toStdString(), "studio");
}

TEST_F(PlayerWindowTest, TheRowMenuPlaysRemovesAndShowsTheSong) {
    addAll();
    view().topLevelItem(2)->setSelected(true);
    // Sets the current row without touching the selection made above, so the menu finds the same
    // row as both current and selected.
    view().setCurrentItem(view().topLevelItem(2), 0, QItemSelectionModel::NoUpdate);
    int played = -1, removed = 0;
    std::string informed;
    // The commands only note what they were told, so the test sees which row or entry each menu
    // item passes on.
    host::PlaylistRowCommands commands{[&](int row) { played = row; }, [&] { removed++; },
                                       [&](const std::string &entry) { informed = entry; }};
    QMenu menu;
    host::addRowCommands(menu, view(), host::ENTRY_ROLE, commands);
    Strings texts;
    for (QAction *action : menu.actions())
        if (!action->isSeparator()) {
            texts.push_back(action->text().remove('&').toStdString());
            // The one item without a callback in the commands above, so it is checked by its text
            // and not run.
            if (texts.back() != "Show in folder")
                action->trigger();
        }
    EXPECT_EQ(texts, (Strings{"Play", "Remove from playlist", "Show in folder", "Song information"}));
    EXPECT_EQ(played, 2);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(informed, "file:" + folder.path("rag.pc"));
    // A folder with several songs appears once, in the order of first mention.
    EXPECT_EQ(host::foldersOf({"file:/a/b.pc", "file:/c/d.pc", "file:/a/e.pc"}), (Strings{"/a", "/c"}));

    // The first two texts shown come from the table, while "Pianist" and "Roll 12" are given here
    // to prove that the extra details reach the window as well.
    host::showSongInformation(window, folder.path("rag.pc"),
                              {parts.describe(folder.path("rag.pc")), "Pianist", "Roll 12"});
    // The window's object name holds the song's path, so each song's window can be found on its
    // own.
    auto *information =
        window.findChild<QDialog *>("SongInformation:" + QString::fromStdString(folder.path("rag.pc")));
    ASSERT_NE(information, nullptr);
    Strings labels;
    for (QLabel *label : information->findChildren<QLabel *>())
        labels.push_back(label->text().toStdString());
    for (const char *expected :
         {"Maple Leaf Rag", "Joplin", "Pianist", "Roll 12", "1:02:05", "Format of rag.pc"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), expected), labels.end()) << expected;
}

TEST_F(PlayerWindowTest, HelpNamesTheKeysTheVersionAndTheLicences) {
    // The text is built from the menu bar: the key, a tab, then the menu and the entry without
    // their "&".
    QString keys = host::keyboardShortcutsText(*window.menuBar());
    for (const char *line : {"Ctrl+O\tFile > Add files...", "Space\tPlay > Play/Pause", "Ctrl+Q\tFile > Quit",
                             "F1\tHelp > Manual", "Left\tPlay > Back 5 seconds"})
        EXPECT_TRUE(keys.contains(line)) << line << "\n" << keys.toStdString();
    QString about = host::aboutText(folder.path("TimGM6mb.sf2"));
    for (const char *part : {STUDIO_VERSION_TEXT, "all rights reserved", "Qt ", "FluidSynth", "SQLite",
                             "TimGM6mb, GNU GPL version 2"})
        EXPECT_TRUE(about.contains(part)) << part;
}

TEST_F(PlayerWindowTest, SavePlaylistWritesTheRowsInTheirOrderBesideTheList) {
    addAll();
    std::string answers = folder.writeText("answers.txt", folder.path("saved.m3u8") + "\n");
    // Gives the file dialog its answer from a file. It is set only around this one trigger, so no
    // other dialog in the program finds it.
    setenv("STUDIO_DIALOG_ANSWERS", answers.c_str(), 1);
    menuAction("File", "Save playlist...")->trigger();
    unsetenv("STUDIO_DIALOG_ANSWERS");
    // The list is saved in the songs' own folder, so the names stand without a path. Lengths are
    // whole rounded seconds, 49600 ms giving 50, and -1 where the length is not known. A song
    // without title and composer is named by its file.
    EXPECT_EQ(support::readText(folder.path("saved.m3u8")), "#EXTM3U\n"
                                                            "#EXTINF:50,Petzold - Minuet in G\nminuet.mid\n"
                                                            "#EXTINF:50,Petzold - Minuet in G\nminuet.esq\n"
                                                            "#EXTINF:3725,Joplin - Maple Leaf Rag\nrag.pc\n"
                                                            "#EXTINF:-1,waltz.pc\nwaltz.pc\n");
}

TEST_F(PlayerWindowTest, TheKeptPlaylistIsWrittenAtEachChangeAndComesBackInItsOrder) {
    addAll();
    std::string path = folder.path("playlist.m3u8");
    host::KeptPlaylist kept(path);
    std::string error;
    ASSERT_TRUE(kept.keep(view(), playlist.revision(), error)) << error;
    // With the file gone, a second call at the same revision shows whether it writes: the file
    // would come back if it did.
    std::filesystem::remove(path);
    ASSERT_TRUE(kept.keep(view(), playlist.revision(), error));
    EXPECT_FALSE(std::filesystem::exists(path)) << "written again without a change";
    view().topLevelItem(0)->setSelected(true);
    // Deleting the row changes the playlist's revision, so the next call has to write.
    QTest::keyClick(&view(), Qt::Key_Delete);
    ASSERT_TRUE(kept.keep(view(), playlist.revision(), error));
    // A new object has nothing in memory, so what it returns was read from the file.
    EXPECT_EQ(host::KeptPlaylist(path).keptSongs(),
              (Strings{folder.path("minuet.esq"), folder.path("rag.pc"), folder.path("waltz.pc")}));
    // An empty path stands for no kept list and must give no songs.
    EXPECT_TRUE(host::KeptPlaylist("").keptSongs().empty());
}

TEST(KeptPlaylistKilled, AWindowKilledWhileKeepingItLeavesAWholeList) {
    support::TemporaryFolder folder{"studio-kept-killed"};
    std::string path = folder.path("playlist.m3u8");
    // Two playlists of many rows; the writer keeps one, then the other, until it is killed.
    QTreeWidget views[2];
    // The folder name "first" or "second" in every path tells which list a row came from, so a
    // mixture of the two can be recognised. The many rows make each write long enough to be hit.
    for (int which = 0; which < 2; which++)
        for (int i = 0; i < 3000; i++)
            views[which].addTopLevelItem(
                host::makePlaylistRow("file:/songs/" + std::string(which == 0 ? "first" : "second") +
                                          "/song " + std::to_string(i) + ".pc",
                                      host::SongRow{"Song", "Composer", "", 1000, ""}));
    std::string error;
    // A whole list is in place before the first kill, so the reader finds one even if the writer
    // never finishes a write.
    ASSERT_TRUE(host::KeptPlaylist(path).keep(views[0], 1, error)) << error;
    for (int round = 0; round < 5; round++) {
        // The child gets its own copy of both views and never leaves its loop, so the rest of the
        // test runs only in the parent.
        pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            host::KeptPlaylist kept(path);
            // The number is new each time, as an unchanged revision would not be written. Even
            // ones keep the first list and odd ones the second, so each write replaces a different
            // list.
            for (uint64_t revision = 2;; revision++) {
                std::string ignored;
                kept.keep(views[revision % 2], revision, ignored);
            }
        }
        // Waits 40, 63, 86, 109 and 132 ms in turn, so the kills fall at different moments of a
        // write.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 23 * round));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        std::vector<std::string> songs = host::KeptPlaylist(path).keptSongs();
        // A write cut short would show as fewer rows.
        ASSERT_EQ(songs.size(), 3000u) << "round " << round;
        // Cuts the first path before "/song ", which leaves "/songs/first" or "/songs/second". The
        // last path has to begin the same way, or the file would hold the start of one write and
        // the end of another.
        std::string list = songs.front().substr(0, songs.front().find("/song "));
        EXPECT_EQ(songs.back().substr(0, list.size()), list) << "a list of two writes";
    }
}

} // namespace
