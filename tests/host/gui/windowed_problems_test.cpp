// The windowed mode as a person meets its outputs and its problems: a sound file keeps every
// playback of the run, every failure is shown in the window (the status line and the song's row),
// a damaged song never stops the playlist, and the exit status is the command line's.
#include "tests/host/gui/windowed_session.h"

#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "tests/host/host_fixture.h"
#include "tests/support/song_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

using guisession::Step;
using testing::HasSubstr;

// A piano note every quarter of a second for the given number of notes.
support::Bytes notesSong(int notes) {
    using support::operator+;
    support::Bytes events = support::setTempo(0, 500000);
    for (int note = 0; note < notes; note++)
        events = events + support::shortEvent(note == 0 ? 0 : 120, {0x90, 60, 100}) +
                 support::shortEvent(120, {0x80, 60, 0});
    return support::midiSong(events);
}

QWidget *mainWidget() {
    platform::Window *main = guisession::mainWindow();
    return main != nullptr ? static_cast<QWidget *>(main->nativeHandle()) : nullptr;
}

void pressTransport(const char *name) {
    if (QWidget *main = mainWidget())
        if (auto *button = main->findChild<QToolButton *>(name))
            button->click();
}

bool statusBegins(const std::string &text) {
    return guisession::statusText().rfind(text, 0) == 0;
}

TEST(WindowedProblems, TheSoundFileKeepsEveryPlaybackOfTheRun) {
    guisession::WindowedSession session;
    support::TemporaryFolder songs{"studio-gui-song"};
    std::string song = songs.write("notes.mid", notesSong(120));
    std::string wav = session.path("played.wav");
    double firstFrom = -1, firstTo = -1, secondFrom = -1, secondTo = -1;
    std::vector<Step> steps = {
        {"the song plays", [] { return statusBegins("Playing"); }, [&] { firstFrom = session.seconds(); }},
        {"Stop after two seconds", [&] { return session.seconds() > firstFrom + 2; },
         [&] {
             firstTo = session.seconds();
             pressTransport("Stop");
         }},
        {"the song stops", [] { return statusBegins("Stopped"); }, [] { pressTransport("Play"); }},
        {"the song plays again", [] { return statusBegins("Playing"); },
         [&] { secondFrom = session.seconds(); }},
        {"the window closes after two more seconds", [&] { return session.seconds() > secondFrom + 2; },
         [&] {
             secondTo = session.seconds();
             guisession::mainWindow()->requestClose();
         }},
    };
    int exitCode = session.run({"--gui", "-o", wav, "--no-midi", song}, steps);
    ASSERT_EQ(session.unfinished(), "") << session.errors();
    EXPECT_EQ(exitCode, 0) << session.errors();
    hosttest::SoundFile sound;
    ASSERT_TRUE(hosttest::readSoundFile(wav, sound));
    double heard = (firstTo - firstFrom) + (secondTo - secondFrom);
    // Both stretches are in the file (the second playback wrote on after the first), as long
    // as they were heard.
    EXPECT_GT(static_cast<double>(sound.frames) / sound.sampleRate, heard - 1.0);
}

// The rows' tooltips and icons, by file name, as the window shows them.
struct RowMarks {
    std::map<std::string, std::string> tooltips;
    std::set<std::string> withIcon;

    void read() {
        QWidget *main = mainWidget();
        QTreeWidget *view = main != nullptr ? main->findChild<QTreeWidget *>() : nullptr;
        if (view == nullptr)
            return;
        for (int i = 0; i < view->topLevelItemCount(); i++) {
            QTreeWidgetItem *item = view->topLevelItem(i);
            std::string entry = item->data(0, Qt::UserRole).toString().toStdString();
            std::string name = std::filesystem::path(entry).filename().string();
            tooltips[name] = item->toolTip(0).toStdString();
            if (!item->icon(0).isNull())
                withIcon.insert(name);
        }
    }
};

TEST(WindowedProblems, EveryFailureIsShownAndADamagedSongNeverStopsThePlaylist) {
    guisession::WindowedSession session;
    // Boxes go to the window, as for a user, not to the session's log.
    unsetenv("STUDIO_MESSAGEBOX_LOG");
    support::TemporaryFolder songs{"studio-gui-song"};
    // An ESEQ song whose events hold a data byte where a status byte must be, soon after the start.
    support::Bytes eseq = support::readBytes(std::string(STUDIO_EXAMPLES_DIR) + "/minuet.esq");
    auto status = std::find(eseq.begin() + 60, eseq.end(), 0x90);
    ASSERT_NE(status, eseq.end());
    *status = 0x05;
    std::string damaged = songs.write("damaged.esq", eseq);
    std::string unplayable = songs.write("noise.mid", support::Bytes(64, 0x5A));
    std::string good = songs.write("good.mid", notesSong(4));
    // Listed, then gone before its turn comes.
    std::string missing = songs.write("gone.mid", notesSong(4));
    std::filesystem::create_directory(songs.path("folder.mid"));

    RowMarks marks;
    std::set<std::string> statusLines;
    bool boxWaitedFor = false;
    std::vector<Step> steps = {
        {"the good song after the damaged ones plays", [] { return statusBegins("Playing: good.mid"); }, {}},
    };
    int exitCode = session.run({"--gui", "--quit-after-song", "-o", "null", "--no-midi", damaged, unplayable,
                                songs.path("folder.mid"), missing, good},
                               steps, [&] {
                                   std::filesystem::remove(missing);
                                   marks.read();
                                   statusLines.insert(guisession::statusText());
                                   if (QWidget *box = QApplication::activeModalWidget()) {
                                       boxWaitedFor = true;
                                       box->close();
                                   }
                               });
    EXPECT_EQ(session.unfinished(), "") << session.errors();
    EXPECT_FALSE(boxWaitedFor) << "the playback waited for a box";
    EXPECT_EQ(exitCode, 1) << "songs could not be played";
    EXPECT_THAT(marks.tooltips["damaged.esq"], HasSubstr("cut short: the file is damaged"));
    EXPECT_THAT(marks.tooltips["noise.mid"], HasSubstr("cannot play"));
    EXPECT_THAT(marks.tooltips["gone.mid"], HasSubstr("no such file"));
    EXPECT_EQ(marks.withIcon, (std::set<std::string>{"damaged.esq", "noise.mid", "gone.mid"}));
    auto shown = [&](const std::string &text) {
        return std::any_of(statusLines.begin(), statusLines.end(),
                           [&](const std::string &line) { return line.find(text) != std::string::npos; });
    };
    // Problems met one after the other are each shown, the latest last.
    EXPECT_TRUE(shown("cannot play " + missing + ": no such file"));
    EXPECT_TRUE(shown("folder.mid holds no playable files"));
}

TEST(WindowedProblems, WithoutASoundCardTheWindowOpensAndOffersTheOtherOutputs) {
    guisession::WindowedSession session;
    // No audio driver of this name exists: the sound card cannot be opened.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    support::TemporaryFolder songs{"studio-gui-song"};
    std::string song = songs.write("notes.mid", notesSong(8));
    auto findWidget = [](const char *name) -> QWidget * {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QWidget *found = top->findChild<QWidget *>(name))
                return found;
        return nullptr;
    };
    std::vector<Step> steps = {
        {"the window says that the sound card cannot be opened",
         [] {
             std::string status = guisession::statusText();
             return status.find("Output: sound card") != std::string::npos &&
                    status.find("sound card") != status.rfind("sound card");
         },
         [] {
             for (QAction *action : mainWidget()->findChildren<QAction *>())
                 if (action->text() == "&Preferences...")
                     action->trigger();
         }},
        {"the preferences offer the other outputs", [&] { return findWidget("output none") != nullptr; },
         [&] {
             static_cast<QRadioButton *>(findWidget("output none"))->click();
             pressTransport("Play");
         }},
        {"the song plays to no output",
         [] {
             std::string status = guisession::statusText();
             return statusBegins("Playing") && status.find("Output: none") != std::string::npos;
         },
         [] { guisession::mainWindow()->requestClose(); }},
    };
    int exitCode = session.run({"--gui", "--no-midi", song}, steps);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(session.unfinished(), "") << session.errors();
    EXPECT_EQ(exitCode, 1) << "the first playback found no sound card";
    // One box, saying what is wrong and what to do.
    std::vector<std::string> boxes = support::readLines(session.path("message-boxes.log"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], HasSubstr("sound card"));
    EXPECT_THAT(boxes[0], HasSubstr("Preferences"));
    // The choice is kept for the next run.
    EXPECT_THAT(support::readText(session.path("profile") + "/settings.txt"), HasSubstr("WindowOutput"));
}

} // namespace
