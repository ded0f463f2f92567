// The main window's playlist: songs dropped on it or added from the command line join the host's
// playlist with their title and length; rows dragged to a new place or removed change the order
// the core plays; a double click or Enter on a row plays from that row.
#include "host/gui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "host/gui/component_dock.h"
#include "host/gui/playback_starter.h"
#include "host/gui/screen_fit.h"
#include "platform/window/event_loop.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "tests/support/fake_converter.h"
#include "tests/support/temporary_folder.h"

namespace {

// Songs of two silent blocks that note the order they are played in; a held song goes on until it
// is let go.
class SongRecorder : public Dispatchable {
  public:
    virtual ~SongRecorder() = default;
    // Set by the test's thread while the playback thread reads it in processData, hence atomic.
    std::atomic<bool> hold{false};

    std::vector<std::string> played() {
        // The test's thread asks for the list while the playback thread may be adding to it, so
        // the copy is made under the lock.
        std::lock_guard<std::mutex> guard(lock);
        return songs;
    }
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        switch (message) {
        // Being asked about a path marks the start of a song: its name is noted and the block
        // count starts anew. One query adds one name, so the expected lists in the tests rely on
        // one query per song played.
        case ConverterCode::canConvertFrom: {
            std::string path = dispatchArgument<const char *>(arguments, argumentCount, 1);
            std::lock_guard<std::mutex> guard(lock);
            // Keeps what follows the last slash: "/tmp/x/first.pc" gives "first.pc". Without a
            // slash, npos + 1 wraps to 0 and the whole path stays.
            songs.push_back(path.substr(path.find_last_of('/') + 1));
            blocksLeft = 2;
            dispatchResult<int32_t>(result, 1);
            return 1;
        }
        case ConverterCode::getInfos:
            dispatchResult<int32_t>(result, 1);
            return 1;
        case ConverterCode::processData: {
            // While hold is set the count is not touched, because && stops at the first operand. A
            // song let go therefore still gives its two blocks (2, then 1) and reports its end
            // with result 0 at the next call.
            if (!hold && blocksLeft-- <= 0) {
                dispatchResult<int32_t>(result, 0);
                return 1;
            }
            // A held song gives blocks without end; the short sleep keeps it from filling the
            // processor and memory with them.
            if (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Dispatchable *chunks = dispatchArgument<Dispatchable *>(arguments, argumentCount, 1);
            dispatchSend(chunks, ChunkListCode::addChunk, "PCM", static_cast<const void *>(block),
                         static_cast<int32_t>(sizeof block), static_cast<Dispatchable *>(&info));
            dispatchResult<int32_t>(result, 1);
            return 1;
        }
        default:
            return 0;
        }
    }

  private:
    // Guards songs; blocksLeft needs no lock because one thread uses it.
    std::mutex lock;
    std::vector<std::string> songs;
    int blocksLeft = 0; // playback thread only
    int16_t block[80] = {};
    support::BlockFormat info{8000, 16, 1};
};

// A whole player without sound or real songs. Files added to the window land in the playlist, the
// starter has the core play them into a null sink, and the one converter, the SongRecorder, notes
// their names. Tests compare three things: the playlist's entries, the titles in the view and the
// names played.
class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        // The pattern is registered before a test adds inputs, so the .pc files are known as
        // songs. Their content does not matter, since the SongRecorder does not read it.
        fileTypes.add("*.pc", "Pianocorder files");
        for (const char *name : {"first.pc", "second.pc", "third.pc", "fourth.pc"})
            std::ofstream(folder.path(name)) << "song";
        services.registerFactory(&songFactory);
        // Joins the window to the starter: a double click or Enter on a row arrives here with the
        // entry's number.
        window.onPlayEntry = [this](int entry) { starter.playFrom(entry); };
        window.resize(640, 400);
        window.show();
    }
    ~MainWindowTest() override {
        // Members are destroyed in reverse order of declaration, so songs goes before core. The
        // playback thread must have ended by then, or it would call a destroyed converter. The
        // hold is lifted first because a held song does not end by itself.
        songs.hold = false;
        core.stop();
        core.wait();
    }
    void addSongs(std::initializer_list<const char *> names) {
        std::vector<std::string> paths;
        for (const char *name : names)
            paths.push_back(folder.path(name));
        // The problems addInputs returns are dropped here; a test that cares about them calls
        // addInputs itself.
        window.addInputs(paths);
        platform::processPendingEvents();
    }
    QWidget &viewport() { return *window.playlistView().viewport(); }
    QPoint rowPoint(int row, int dy = 0) {
        // The point is in the viewport's coordinates, as the mouse and drop events below need it.
        // A negative dy moves it up from the row's centre, into the half that means "before this
        // row".
        return window.playlistView().visualItemRect(window.playlistView().topLevelItem(row)).center() +
               QPoint(0, dy);
    }
    void mouse(QEvent::Type type, QPoint point) {
        // The buttons argument is the state after the event, so a release carries no button while
        // a press or double click carries the left one.
        QMouseEvent event(type, point, viewport().mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport(), &event);
    }
    void key(int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // Keys go to the view itself, whereas mouse and drop events go to its viewport.
        QApplication::sendEvent(&window.playlistView(), &press);
    }
    // The selected rows dragged and dropped at a point of the view, as the view's own drag carries
    // them.
    void dragSelectedTo(QPoint point) {
        // The model's mimeData makes a new object that belongs to the caller; it has to outlive
        // the three events, which only point to it.
        std::unique_ptr<QMimeData> mime(window.playlistView().model()->mimeData(
            window.playlistView().selectionModel()->selectedIndexes()));
        // Enter, move and drop follow each other as in a real drag. sendEvent handles each before
        // it returns, so the result can be checked right after this call.
        QDragEnterEvent enter(point, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport(), &move);
        QDropEvent drop(QPointF(point), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport(), &drop);
    }
    void select(std::initializer_list<int> rows) {
        window.playlistView().clearSelection();
        for (int row : rows)
            window.playlistView().topLevelItem(row)->setSelected(true);
        // The list must not be empty, as its first row becomes the current one. NoUpdate leaves
        // the selection as the loop made it; without it, making a row current could drop the other
        // selected rows.
        window.playlistView().setCurrentItem(window.playlistView().topLevelItem(*rows.begin()), 0,
                                             QItemSelectionModel::NoUpdate);
    }
    // Waits for the playback to start and to end.
    std::vector<std::string> playedToTheEnd() {
        // A row chosen while a song plays waits in the starter, so poll comes before the wait. The
        // names returned are all those noted since the fixture was made, not just those of the
        // last playback.
        starter.poll();
        core.wait();
        return songs.played();
    }
    std::vector<std::string> playlistEntries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < playlist.count(); i++)
            entries.push_back(
                host::localPath(*playlist.entry(i)).substr(folder.folder().string().size() + 1));
        return entries;
    }
    std::vector<std::string> viewTitles() {
        std::vector<std::string> titles;
        // Column 0 shows the title, so second.pc appears here as "Second Song" but in
        // playlistEntries under its file name.
        for (int i = 0; i < window.playlistView().topLevelItemCount(); i++)
            titles.push_back(window.playlistView().topLevelItem(i)->text(0).toStdString());
        return titles;
    }

    // The order of the members matters from here on: later ones are built from earlier ones. The
    // folder comes first, so it is removed last, and the window comes last, so it goes before the
    // parts it works with.
    support::TemporaryFolder folder{"studio-main-window"};
    host::SettingsStore settings{folder.path("settings.txt")};
    host::ServiceRegistry services;
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::Console console{host::Verbosity::quiet};
    host::Playlist playlist;
    host::PlaybackCore core{{services, playlist, fileTypes, texts, settings, console, nullptr}};
    SongRecorder songs;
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
                                  // "second.pc" has a title; the others show their file names.
                                  host::SongRow row;
                                  if (path.ends_with("second.pc"))
                                      row.title = "Second Song";
                                  // 75000 ms are 75 seconds, which the length column shows as
                                  // 1:15.
                                  row.lengthMs = 75000;
                                  return row;
                              },
                              [](const char *) { return std::string(); }};
    host::MainWindow window{parts, nullptr};
};

TEST_F(MainWindowTest, InputsJoinThePlaylistWithTitleAndLength) {
    std::vector<std::string> problems =
        window.addInputs({folder.path("first.pc"), folder.path("second.pc"), folder.path("missing.pc")});
    // The missing file is reported and left out, while the two good ones before it still join.
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"first.pc", "second.pc"}));
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"first.pc", "Second Song"}));
    EXPECT_EQ(window.playlistView().topLevelItem(1)->text(2).toStdString(), "1:15");
}

TEST_F(MainWindowTest, DroppedFilesJoinAndDeleteRemovesTheSelected) {
    window.addInputs({folder.path("first.pc")});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.path("second.pc"))),
                  QUrl::fromLocalFile(QString::fromStdString(folder.path("third.pc")))});
    QWidget *viewport = window.playlistView().viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Dropped close to the top of the view, the files are still expected after first.pc, in the
    // order of their URLs.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"first.pc", "second.pc", "third.pc"}));

    // Selecting the item does not make it the current one, so this shows that Delete goes by the
    // selection.
    window.playlistView().topLevelItem(1)->setSelected(true);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&window.playlistView(), &del);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"first.pc", "third.pc"}));
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"first.pc", "third.pc"}));
}

enum class Activation { doubleClick, enterKey };

// Runs the same test once for each way of choosing a row, as both must lead to the same playback.
class PlayRowTest : public MainWindowTest, public testing::WithParamInterface<Activation> {};

TEST_P(PlayRowTest, PlaysFromTheChosenRowToTheEnd) {
    addSongs({"first.pc", "second.pc", "third.pc"});
    if (GetParam() == Activation::doubleClick) {
        QPoint point = rowPoint(1);
        // A real double click reaches the view as press, release, double click and release, so all
        // four are sent.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            mouse(type, point);
    } else {
        select({1});
        key(Qt::Key_Return);
    }
    // Row 1 is second.pc: playback starts there and goes on to the end, and first.pc is not
    // played.
    EXPECT_EQ(playedToTheEnd(), (std::vector<std::string>{"second.pc", "third.pc"}));
}

TEST_F(MainWindowTest, ChoosingARowWhileASongPlaysStopsItAndPlaysThatRow) {
    addSongs({"first.pc", "second.pc", "third.pc"});
    // With the song held, first.pc cannot end by itself and let second.pc follow before the row is
    // chosen.
    songs.hold = true;
    starter.playFrom(0);
    while (songs.played().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    select({2});
    // The keypad's Enter, whereas PlayRowTest sends the main Return key.
    key(Qt::Key_Enter);
    songs.hold = false;
    // The stopped playback has to be over before playedToTheEnd polls the starter, which then
    // starts the chosen row.
    while (core.status() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(playedToTheEnd(), (std::vector<std::string>{"first.pc", "third.pc"}));
}

// A TEST_P body runs only through an instantiation like this one.
INSTANTIATE_TEST_SUITE_P(Activations, PlayRowTest,
                         testing::Values(Activation::doubleClick, Activation::enterKey));

TEST_F(MainWindowTest, DraggedAndRemovedRowsSetTheOrderPlayedAndThePlayingSongGoesOn) {
    addSongs({"first.pc", "second.pc", "third.pc", "fourth.pc"});
    songs.hold = true;
    starter.playFrom(0);
    // Waits until the playback thread has taken up first.pc, so the edits below happen during its
    // playback.
    while (songs.played().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // "third" dropped on the upper half of the first row goes before it.
    select({2});
    dragSelectedTo(rowPoint(0, -2));
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"third.pc", "first.pc", "Second Song", "fourth.pc"}));
    EXPECT_EQ(playlistEntries(),
              (std::vector<std::string>{"third.pc", "first.pc", "second.pc", "fourth.pc"}));
    // After the move row 2 is second.pc, the song that would have come next.
    select({2});
    key(Qt::Key_Delete);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"third.pc", "first.pc", "fourth.pc"}));
    // The playing song ends, and the one below it in the new order follows.
    songs.hold = false;
    // The playing song has moved from row 0 to row 1 and third.pc now lies above it. Playback goes
    // on from the song's new place, so fourth.pc follows and third.pc is not played.
    EXPECT_EQ(playedToTheEnd(), (std::vector<std::string>{"first.pc", "fourth.pc"}));

    // Two rows dragged below the last row go to the end, in their order.
    select({0, 1});
    dragSelectedTo(QPoint(20, window.playlistView().viewport()->height() - 2));
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"fourth.pc", "third.pc", "first.pc"}));
    // From -1 the list plays from its top. The expected names begin with the two of the first
    // playback, because the recorder keeps its list.
    starter.playFrom(-1);
    EXPECT_EQ(playedToTheEnd(),
              (std::vector<std::string>{"first.pc", "fourth.pc", "fourth.pc", "third.pc", "first.pc"}));
}

TEST_F(MainWindowTest, EntriesAComponentChangesShowAtTheNextRefreshAndPlayFromTheirRows) {
    addSongs({"first.pc", "second.pc"});
    // As a component's playlist messages (a QuickMove) change it.
    playlist.insertAfter(0, "file:" + folder.path("third.pc"));
    // Inserting after entry 0 gave first, third, second; removing entry 0 leaves third, second.
    // Both edits bypass the window, so its rows are out of date until the refresh.
    playlist.remove(0);
    window.refresh("null", "");
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"third.pc", "Second Song"}));
    select({0});
    key(Qt::Key_Return);
    // Row 0 has to stand for the playlist's new first entry, third.pc, and not for the song that
    // row showed before.
    EXPECT_EQ(playedToTheEnd(), (std::vector<std::string>{"third.pc", "second.pc"}));
    // After an edit of the view's own, the refresh shows the same rows.
    select({1});
    key(Qt::Key_Delete);
    window.refresh("null", "");
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"third.pc"}));
}

TEST_F(MainWindowTest, RowsDraggedFromAnotherViewDoNotMoveTheseRows) {
    addSongs({"first.pc", "second.pc"});
    QMimeData mime;
    // The data is written by hand instead of coming from this view's model as in dragSelectedTo. A
    // drop of the view's own row type must still leave the order alone when the rows are not its
    // own.
    mime.setData("application/x-studio-playlist-rows", "1 0\n1");
    QDropEvent drop(QPointF(rowPoint(0)), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport(), &drop);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"first.pc", "second.pc"}));
}

// At its smallest the window still shows every control whole, and a seek bar to seek with.
TEST_F(MainWindowTest, AtItsSmallestEveryControlIsWhole) {
    // Asks for less than the window can take; the layout's minimum has to win. The second resize
    // then goes to exactly that minimum, where the controls have the least room.
    window.resize(200, 150);
    platform::processPendingEvents();
    EXPECT_GE(window.width(), window.minimumSizeHint().width());
    window.resize(window.minimumSizeHint());
    platform::processPendingEvents();
    QSlider *position = nullptr;
    // The seek bar is found by its tooltip, so a change of that text makes the assertion below
    // fail.
    for (QSlider *slider : window.findChildren<QSlider *>())
        if (slider->toolTip() == "Position")
            position = slider;
    ASSERT_NE(position, nullptr);
    EXPECT_GE(position->width(), 120) << "the seek bar is too short to seek with";
    for (QWidget *control : window.findChildren<QWidget *>()) {
        // Check boxes and labels are the ones measured, since their text is cut when they are
        // narrower than their size hint. The parent comparison limits this to the controls beside
        // the seek bar.
        bool labelled =
            qobject_cast<QCheckBox *>(control) != nullptr || qobject_cast<QLabel *>(control) != nullptr;
        if (labelled && control->isVisible() && control->parentWidget() == position->parentWidget()) {
            EXPECT_GE(control->width(), control->sizeHint().width())
                << control->metaObject()->className() << " is cut";
        }
    }
}

// The component windows' shapes: the control window, the roll view and the LED strip.
struct ComponentShape {
    const char *name;
    // The size the content has when it is docked; areaFor also chooses the dock area from it.
    QSize suggested;
    QSize minimum;
};
// Contents are opened in this order, so contents[i] belongs to componentShapes[i] in the checks
// below.
const ComponentShape componentShapes[] = {
    {"Pianocorder Control", {350, 200}, {240, 150}},
    {"Piano Roll View", {360, 240}, {360, 240}},
    {"Superscan Display Console", {1568, 156}, {360, 10}},
};

class MainWindowDocksTest : public MainWindowTest {
  protected:
    // The contents belong to the test. This body runs before the base class destroys the window,
    // so each one can be taken out of its dock and then deleted.
    ~MainWindowDocksTest() override {
        for (QWidget *content : contents) {
            window.removeDock(content);
            delete content;
        }
    }
    void openComponentWindows() {
        for (const ComponentShape &shape : componentShapes) {
            auto *content = new QWidget;
            content->resize(shape.suggested);
            content->setMinimumSize(shape.minimum);
            contents.push_back(content);
            window.addDock(content, shape.name, shape.name, [] {});
        }
    }
    static void settle() {
        // Handling layout events can post new ones, so a single round may not be enough.
        for (int i = 0; i < 3; i++)
            platform::processPendingEvents();
    }
    // The transport with its seek bar and the status line are whole inside the window, and the
    // seek bar is as wide as it needs; docked windows keep their minimum and the strip its shape;
    // floating ones are on the screen.
    void expectEverythingReachable(QRect screen) {
        SCOPED_TRACE(testing::Message() << "window " << window.width() << " x " << window.height());
        EXPECT_LE(window.width(), screen.width());
        EXPECT_LE(window.height(), screen.height());
        QSlider *position = nullptr;
        for (QSlider *slider : window.findChildren<QSlider *>())
            if (slider->toolTip() == "Position")
                position = slider;
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(position, nullptr);
        for (QWidget *part : {position->parentWidget(), static_cast<QWidget *>(window.statusBar())}) {
            EXPECT_TRUE(part->isVisible());
            // The part's place is turned into the window's coordinates first, because its own
            // position is relative to its parent.
            EXPECT_TRUE(window.rect().contains(QRect(part->mapTo(&window, QPoint(0, 0)), part->size())))
                << part->metaObject()->className() << " is outside the window";
        }
        EXPECT_GE(position->width(), position->minimumWidth());
        for (size_t i = 0; i < contents.size(); i++) {
            // A content sits two levels below its dock, with one widget between them. If that
            // nesting changes, the cast gives null and the assertion stops the check.
            auto *dock = dynamic_cast<host::ComponentDock *>(contents[i]->parentWidget()->parentWidget());
            ASSERT_NE(dock, nullptr);
            SCOPED_TRACE(componentShapes[i].name);
            // A floating dock is held to the screen alone; the minimum sizes and the strip's shape
            // are checked for docked ones.
            if (dock->isFloating()) {
                EXPECT_TRUE(screen.contains(dock->frameGeometry()));
                continue;
            }
            EXPECT_GE(contents[i]->width(), componentShapes[i].minimum.width());
            EXPECT_GE(contents[i]->height(), componentShapes[i].minimum.height());
            // A shape that belongs at the bottom is the strip. Its height has to match the dock's
            // width, with one pixel allowed for rounding.
            if (host::ComponentDock::areaFor(componentShapes[i].suggested) == Qt::BottomDockWidgetArea) {
                EXPECT_GE(contents[i]->height(), dock->heightAtWidth(dock->width()) - 1)
                    << "the strip is squeezed";
            }
        }
    }
    std::vector<QWidget *> contents;
};

// The default window place on a 1600 x 1000 screen at scale 2, with the three component windows
// open: the window fits the screen and everything in it can be reached.
TEST_F(MainWindowDocksTest, WithTheComponentWindowsOpenTheDefaultPlaceFitsTheScreen) {
    const QRect screen(0, 0, 800, 500);
    // The fixture has already shown the window. It is hidden so that docks and geometry are
    // settled before it appears, as at a start.
    window.hide();
    openComponentWindows();
    // Larger than the screen on purpose: 60 + 960 reaches 1020 of 800 across, and 60 + 600 reaches
    // 660 of 500 down.
    const QRect wanted(60, 60, 960, 600);
    // The docks are fitted first, because the size they then need goes into the placing below.
    const QSize needed = window.fitDocksToScreen(screen, wanted.width());
    EXPECT_LE(needed.width(), screen.width());
    EXPECT_LE(needed.height(), screen.height());
    window.setGeometry(host::fittedToScreen(wanted, needed, screen));
    window.show();
    settle();
    expectEverythingReachable(screen);
}

// Windows opened while the main window is shown: it stays on its screen (800 x 600 here).
TEST_F(MainWindowDocksTest, ComponentWindowsOpenedLaterKeepTheWindowOnItsScreen) {
    // The window is shown and laid out before the docks arrive, unlike in the test above.
    settle();
    openComponentWindows();
    settle();
    // The frame counts too, so the title bar and borders must also be on the screen.
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
    expectEverythingReachable(window.screen()->availableGeometry());
}

} // namespace
