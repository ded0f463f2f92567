// The playlist's context menu with the real context-command component loaded into the host: a
// person selects rows, right-clicks them (or opens the Song menu), picks a command, answers its
// dialogs (from STUDIO_DIALOG_ANSWERS) and its message boxes (real Qt boxes, pressed here), and the
// files on disk and the playlist, in the host and in the view, end as the command says.
#include "host/gui/main_window.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "host/api/host_service_factory.h"
#include "host/api/playlist_service.h"
#include "host/gui/gui_message_box.h"
#include "host/kernel/component_loader.h"
#include "platform/window/event_loop.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string contentOf(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a person does with the popups and boxes that open next, one step each, in order. Every
// message box is recorded as "caption: text"; a box that opens when no step is left is closed
// as Escape would, so a test never hangs on one.
class Person {
  public:
    Person() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { act(); });
        timer.start();
    }
    // Picks the entry at that path in the popup menu that opens next; an empty path closes it.
    void picks(Strings path) { steps.push_back({Step::Kind::menu, std::move(path), QMessageBox::NoButton}); }
    // Presses the button in the message box that opens next.
    void presses(QMessageBox::StandardButton button) { steps.push_back({Step::Kind::box, {}, button}); }
    // Presses Enter in the message box that opens next: its default button answers.
    void pressesEnter() { steps.push_back({Step::Kind::enter, {}, QMessageBox::NoButton}); }

    bool done() const { return steps.empty(); }
    Strings boxes;
    // Each box's icon and default button, as "warning, Cancel".
    Strings looks;
    // Each popup menu seen, as "caption|-|>submenu{...}", "(off)" and "(ticked)" after a caption.
    Strings menus;

  private:
    struct Step {
        enum class Kind { menu, box, enter } kind;
        Strings menuPath;
        QMessageBox::StandardButton button;
    };

    // The caption as shown: "&&" is an "&", a single "&" marks the shortcut.
    static std::string shown(const QAction *action) {
        return action->text().replace("&&", "\x01").remove('&').replace("\x01", "&").toStdString();
    }

    static std::string describe(QMenu *menu) {
        std::string text;
        for (QAction *action : menu->actions()) {
            if (!text.empty())
                text += "|";
            if (action->isSeparator())
                text += "-";
            else if (action->menu() != nullptr)
                text += ">" + shown(action) + "{" + describe(action->menu()) + "}";
            else
                text += shown(action) + (action->isEnabled() ? "" : "(off)") +
                        (action->isChecked() ? "(ticked)" : "");
        }
        return text;
    }

    bool next(Step::Kind kind) const { return !steps.empty() && steps.front().kind == kind; }

    void act() {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            looks.push_back(std::string(box->icon() == QMessageBox::Warning ? "warning" : "other") + ", " +
                            (box->defaultButton() != nullptr
                                 ? box->defaultButton()->text().remove('&').toStdString()
                                 : "none"));
            if (next(Step::Kind::enter)) {
                steps.pop_front();
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            QAbstractButton *button = next(Step::Kind::box) ? box->button(steps.front().button) : nullptr;
            if (next(Step::Kind::box))
                steps.pop_front();
            if (button != nullptr)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr || qobject_cast<QMenu *>(menu->parent()) != nullptr)
            return; // no menu, or a submenu a step opened
        menus.push_back(describe(menu));
        Strings path = next(Step::Kind::menu) ? steps.front().menuPath : Strings{};
        if (next(Step::Kind::menu))
            steps.pop_front();
        for (size_t level = 0; level < path.size(); level++) {
            QAction *found = nullptr;
            for (QAction *action : menu->actions())
                if (shown(action) == path[level])
                    found = action;
            if (found == nullptr)
                break;
            if (level + 1 == path.size()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
                return;
            }
            // Into the submenu with the keyboard, as with the arrow keys.
            menu->setActiveAction(found);
            QTest::keyClick(menu, Qt::Key_Right);
            menu = found->menu();
        }
        QApplication::activePopupWidget()->close();
    }

    QTimer timer;
    std::deque<Step> steps;
};

// A second context-command service, without a submenu, whose entries come in another order than
// their sort values give.
class RatingCommand : public Dispatchable {
  public:
    virtual ~RatingCommand() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        struct Entry {
            const char *text;
            int32_t enabled, checked, sortValue;
        };
        static const Entry entries[] = {
            {"Rate & keep", 1, 1, 5}, {"~~~SEP~~~", 1, 0, 3}, {"Forget", 0, 0, 1}};
        size_t index = static_cast<size_t>(dispatchArgument<int32_t>(arguments, argumentCount, 1));
        const Entry *entry = index < std::size(entries) ? &entries[index] : nullptr;
        switch (message) {
        case ContextCmdCode::testItem:
            dispatchResult<int32_t>(result, 1);
            return 1;
        case ContextCmdCode::getCommand:
            dispatchResult<const char *>(result, entry != nullptr ? entry->text : nullptr);
            return 1;
        case ContextCmdCode::getEnabled:
        case ContextCmdCode::getChecked:
        case ContextCmdCode::getSortValue:
            dispatchResult<int32_t>(result, entry == nullptr                        ? 0
                                            : message == ContextCmdCode::getEnabled ? entry->enabled
                                            : message == ContextCmdCode::getChecked ? entry->checked
                                                                                    : entry->sortValue);
            return 1;
        case ContextCmdCode::onCommand:
            ran++;
            return 1;
        default:
            return 0;
        }
    }
    int ran = 0;
};

class PlaylistContextMenuTest : public testing::Test {
  protected:
    PlaylistContextMenuTest() {
        fileTypes.add("*.pc", "Pianocorder files");
        services.registerFactory(&coreFactory);
        services.registerFactory(&playlistFactory);
        fs::create_directories(folder.path("zocs"));
        fs::create_symlink(QUASTEL_ZOC, folder.path("zocs/quastel.zoc"));
        EXPECT_EQ(loader.loadAll(folder.path("zocs"), &hostApi), 0);
        fs::create_directories(folder.path("songs"));
        fs::create_directories(folder.path("elsewhere"));
        for (const char *name : {"first.pc", "second.pc", "third.pc"})
            std::ofstream(song(name)) << "song " << name;
        setenv("STUDIO_DIALOG_ANSWERS", answers.c_str(), 1);
        unsetenv("STUDIO_MESSAGEBOX_LOG"); // the boxes are Qt's, pressed by the person
        window.resize(700, 400);
        window.show();
        platform::processPendingEvents();
    }
    ~PlaylistContextMenuTest() override {
        unsetenv("STUDIO_DIALOG_ANSWERS");
        window.hide();
        platform::processPendingEvents();
        loader.unloadAll();
        EXPECT_EQ(services.outstandingInstances(), 0);
        services.deregisterFactory(&coreFactory);
        services.deregisterFactory(&playlistFactory);
    }

    std::string song(const std::string &name) const { return folder.path("songs/" + name); }

    void answerDialogs(const Strings &lines) {
        std::ofstream file(answers, std::ios::app);
        for (const std::string &line : lines)
            file << line << '\n';
    }

    // The playlist in the host and in the view, as "file:" names relative to the folder.
    Strings hostPlaylist() const {
        Strings entries;
        for (int i = 0; i < playlist.count(); i++)
            entries.push_back(relative(*playlist.entry(i)));
        return entries;
    }
    Strings viewPlaylist() {
        Strings entries;
        QTreeWidget &view = window.playlistView();
        for (int i = 0; i < view.topLevelItemCount(); i++)
            entries.push_back(relative(view.topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString()));
        return entries;
    }
    std::string relative(const std::string &entry) const {
        std::string prefix = "file:" + folder.folder().string() + "/";
        return entry.starts_with(prefix) ? entry.substr(prefix.size()) : entry;
    }

    QPoint rowCentre(int row) {
        QTreeWidget &view = window.playlistView();
        QRect rect = view.visualItemRect(view.topLevelItem(row));
        return view.viewport()->mapTo(&window, rect.center());
    }
    // A click on the row, with Ctrl adding it to the selection.
    void click(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(window.windowHandle(), button, modifiers, rowCentre(row));
    }
    void select(std::initializer_list<int> rows) {
        bool first = true;
        for (int row : rows) {
            click(row, Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    // Lets the chosen command run with its dialogs until the person has done every step.
    void settle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!person.done() && std::chrono::steady_clock::now() < deadline)
            platform::processEventsFor(10);
        platform::processEventsFor(20);
        EXPECT_TRUE(person.done()) << "a menu or box the test waited for never opened";
    }
    // A right-click on the row; the person then does the steps given.
    void rightClick(int row) {
        click(row, Qt::RightButton);
        settle();
    }
    // Opens the main window's Song menu with a click on its title.
    void openSongMenu() {
        QAction *title = nullptr;
        for (QAction *action : window.menuBar()->actions())
            if (action->text() == "&Song")
                title = action;
        ASSERT_NE(title, nullptr);
        QPoint at = window.menuBar()->actionGeometry(title).center();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, window.menuBar()->mapTo(&window, at));
        settle();
    }

    support::TemporaryFolder folder{"studio-context-menu"};
    std::string answers = folder.path("answers.txt");
    host::SettingsStore settings{folder.path("settings.txt")};
    host::ServiceRegistry services;
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::Console console{host::Verbosity::quiet};
    host::Playlist playlist;
    host::PlaybackCore core{{services, playlist, fileTypes, texts, settings, console, nullptr}};
    host::PlaylistService playlists{playlist, texts};
    host::HostServiceFactory coreFactory{ServiceType::cadm, "Playback core", INVALID_GUID, &core, services};
    host::HostServiceFactory playlistFactory{ServiceType::none, "Playlists", HOST_PLAYLISTS_SERVICE_GUID,
                                             &playlists, services};
    host::CfgRegistry cfgItems;
    host::MetadataStore metadata;
    host::XmlFiles xmlFiles{folder.folder().string()};
    host::HostApiObject hostApi{{services, cfgItems, settings, metadata, xmlFiles, fileTypes, texts, console,
                                 folder.folder().string()}};
    host::ComponentLoader loader{console};
    host::WindowedParts parts{services,
                              hostApi,
                              core,
                              playlist,
                              fileTypes,
                              settings,
                              console,
                              [](const std::string &) { return host::SongRow{}; },
                              [](const char *) { return std::string(); }};
    host::MainWindow window{parts, nullptr};
    host::GuiMessageBoxes messageBoxes{&window};
    Person person;
};

// The player's own row commands come first, then the components'.
const std::string ROW_COMMANDS = "Play|Remove from playlist|Show in folder|Song information|-|";
const std::string FILE_COMMANDS = ROW_COMMANDS + ">File system{Copy to...|Move to...|Delete file}";

TEST_F(PlaylistContextMenuTest, CopyOfTheRightClickedRowLeavesThePlaylistAsItWas) {
    window.addInputs({song("first.pc"), song("second.pc")});
    answerDialogs({folder.path("elsewhere/copy.pc")});
    person.picks({"File system", "Copy to..."});
    rightClick(1);
    EXPECT_EQ(person.menus, Strings{FILE_COMMANDS});
    EXPECT_EQ(contentOf(folder.path("elsewhere/copy.pc")), "song second.pc");
    EXPECT_EQ(contentOf(song("second.pc")), "song second.pc");
    EXPECT_EQ(hostPlaylist(), (Strings{"songs/first.pc", "songs/second.pc"}));
    EXPECT_EQ(viewPlaylist(), hostPlaylist());
    EXPECT_TRUE(person.boxes.empty());
}

TEST_F(PlaylistContextMenuTest, MovedSelectedRowsFollowTheirFilesAndKeepTheirPlaces) {
    window.addInputs({song("first.pc"), song("second.pc"), song("third.pc")});
    select({0, 2});
    answerDialogs({folder.path("elsewhere")});
    person.picks({"File system", "Move to..."});
    rightClick(2); // on a selected row: the selection stays
    EXPECT_FALSE(fs::exists(song("first.pc")));
    EXPECT_FALSE(fs::exists(song("third.pc")));
    EXPECT_EQ(contentOf(folder.path("elsewhere/first.pc")), "song first.pc");
    EXPECT_EQ(contentOf(folder.path("elsewhere/third.pc")), "song third.pc");
    EXPECT_EQ(hostPlaylist(), (Strings{"elsewhere/first.pc", "songs/second.pc", "elsewhere/third.pc"}));
    EXPECT_EQ(viewPlaylist(), hostPlaylist());
    EXPECT_TRUE(person.boxes.empty());
}

TEST_F(PlaylistContextMenuTest, DeleteAsksFirstAndTakesTheFileAndEveryEntryOfIt) {
    window.addInputs({song("first.pc"), song("second.pc"), song("first.pc")});
    select({0, 2});
    person.picks({"File system", "Delete file"});
    person.presses(QMessageBox::Ok);
    rightClick(0);
    // Both rows are one file: asked about once, as one file, named in the question.
    EXPECT_EQ(person.boxes, Strings{"Confirm Delete: This will delete the file " + song("first.pc") +
                                    " from your hard disk permanently.\r\nContinue?"});
    EXPECT_EQ(person.looks, Strings{"warning, Cancel"});
    EXPECT_FALSE(fs::exists(song("first.pc")));
    EXPECT_EQ(hostPlaylist(), Strings{"songs/second.pc"});
    EXPECT_EQ(viewPlaylist(), hostPlaylist());
}

TEST_F(PlaylistContextMenuTest, CancelledDeleteChangesNothing) {
    window.addInputs({song("first.pc"), song("second.pc")});
    select({0, 1});
    person.picks({"File system", "Delete file"});
    person.presses(QMessageBox::Cancel);
    rightClick(1);
    EXPECT_EQ(person.boxes, Strings{"Confirm Delete: This will delete the 2 selected files from your hard "
                                    "disk permanently:\r\n" +
                                    song("first.pc") + "\r\n" + song("second.pc") + "\r\nContinue?"});
    EXPECT_EQ(contentOf(song("first.pc")), "song first.pc");
    EXPECT_EQ(contentOf(song("second.pc")), "song second.pc");
    EXPECT_EQ(hostPlaylist(), (Strings{"songs/first.pc", "songs/second.pc"}));
    EXPECT_EQ(viewPlaylist(), hostPlaylist());
}

// Enter in the delete question presses its default button, Cancel: the file stays.
TEST_F(PlaylistContextMenuTest, EnterInTheDeleteQuestionKeepsTheFile) {
    window.addInputs({song("first.pc"), song("second.pc")});
    select({1});
    person.picks({"File system", "Delete file"});
    person.pressesEnter();
    rightClick(1);
    EXPECT_EQ(person.looks, Strings{"warning, Cancel"});
    EXPECT_EQ(contentOf(song("second.pc")), "song second.pc");
    EXPECT_EQ(hostPlaylist(), (Strings{"songs/first.pc", "songs/second.pc"}));
}

// A row whose file is a relative symbolic link moves as a link that still plays the same song,
// and the window says nothing went wrong.
TEST_F(PlaylistContextMenuTest, AMovedLinkStillNamesItsSong) {
    fs::create_directories(folder.path("library"));
    std::ofstream(folder.path("library/real.pc")) << "the real song";
    fs::create_symlink("../library/real.pc", song("link.pc"));
    window.addInputs({song("link.pc")});
    select({0});
    answerDialogs({folder.path("elsewhere/link.pc")});
    person.picks({"File system", "Move to..."});
    rightClick(0);
    EXPECT_EQ(person.boxes, Strings{});
    EXPECT_TRUE(fs::is_symlink(folder.path("elsewhere/link.pc")));
    EXPECT_EQ(contentOf(folder.path("elsewhere/link.pc")), "the real song");
    EXPECT_EQ(hostPlaylist(), Strings{"elsewhere/link.pc"});
}

// The Song menu of the main window offers the same commands for the selected row; a move onto a
// file that exists asks nothing it cannot do, says that the file was not moved, and loses nothing.
TEST_F(PlaylistContextMenuTest, SongMenuMoveOntoAnExistingFileLosesNothing) {
    window.addInputs({song("first.pc"), song("second.pc")});
    std::ofstream(folder.path("elsewhere/taken.pc")) << "other song";
    select({0});
    answerDialogs({folder.path("elsewhere/taken.pc")});
    person.picks({"File system", "Move to..."});
    person.presses(QMessageBox::Ok);
    openSongMenu();
    EXPECT_EQ(person.menus, Strings{FILE_COMMANDS});
    EXPECT_EQ(person.boxes, Strings{"Error: " + folder.path("elsewhere/taken.pc") +
                                    " already exists, so the file was not moved."});
    EXPECT_EQ(contentOf(song("first.pc")), "song first.pc");
    EXPECT_EQ(contentOf(folder.path("elsewhere/taken.pc")), "other song");
    EXPECT_EQ(hostPlaylist(), (Strings{"songs/first.pc", "songs/second.pc"}));
    EXPECT_EQ(viewPlaylist(), hostPlaylist());
}

TEST_F(PlaylistContextMenuTest, WithoutSelectionTheSongMenuSaysSo) {
    window.addInputs({song("first.pc")});
    person.picks({});
    openSongMenu();
    EXPECT_EQ(person.menus, Strings{"No song selected(off)"});
}

} // namespace

TEST_F(PlaylistContextMenuTest, EveryServiceShowsItsEntriesAsItDescribesThem) {
    RatingCommand rating;
    host::HostServiceFactory ratingFactory{ServiceType::ccmd, "Rating", INVALID_GUID, &rating, services};
    services.registerFactory(&ratingFactory);
    window.addInputs({song("first.pc")});
    person.picks({"Rate & keep"});
    rightClick(0);
    EXPECT_EQ(person.menus, Strings{FILE_COMMANDS + "|Forget(off)|-|Rate & keep(ticked)"});
    EXPECT_EQ(rating.ran, 1);
    services.deregisterFactory(&ratingFactory);
}
