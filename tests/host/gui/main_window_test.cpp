// The main window's playlist: songs dropped on it or added from the command line join the host's
// playlist with their title and length, and Delete removes the selected ones from both.
#include "host/gui/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/temporary_folder.h"

namespace {

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        fileTypes.add("*.pc", "Pianocorder files");
        for (const char *name : {"first.pc", "second.pc", "third.pc"})
            std::ofstream(folder.path(name)) << "song";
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
        for (int i = 0; i < window.playlistView().topLevelItemCount(); i++)
            titles.push_back(window.playlistView().topLevelItem(i)->text(0).toStdString());
        return titles;
    }

    support::TemporaryFolder folder{"studio-main-window"};
    host::SettingsStore settings{folder.path("settings.txt")};
    host::ServiceRegistry services;
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::Console console{host::Verbosity::quiet};
    host::Playlist playlist;
    host::PlaybackCore core{{services, playlist, fileTypes, texts, settings, console, nullptr}};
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
                                  row.lengthMs = 75000;
                                  return row;
                              },
                              [](const char *) { return std::string(); }};
    host::MainWindow window{parts, nullptr};
};

TEST_F(MainWindowTest, InputsJoinThePlaylistWithTitleAndLength) {
    std::vector<std::string> problems =
        window.addInputs({folder.path("first.pc"), folder.path("second.pc"), folder.path("missing.pc")});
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
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"first.pc", "second.pc", "third.pc"}));

    window.playlistView().topLevelItem(1)->setSelected(true);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&window.playlistView(), &del);
    EXPECT_EQ(playlistEntries(), (std::vector<std::string>{"first.pc", "third.pc"}));
    EXPECT_EQ(viewTitles(), (std::vector<std::string>{"first.pc", "third.pc"}));
}

} // namespace
