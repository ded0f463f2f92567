// studio's window driven from the session bus as the desktop's media keys, its shell and phone
// remotes drive it: a private bus (the tests run under dbus-run-session), the real program with
// the demo songs, a client calling the MPRIS interfaces and dbus-monitor noting the signals; then
// the same through playerctl. Without a session bus the window runs and says nothing of it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/endtoend/studio_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// The name the first window takes. A second window on the same bus gets this name with ".instance"
// and more after it, as the last bus test checks.
const QString BUS_NAME = "org.mpris.MediaPlayer2.studio";
const QString OBJECT_PATH = "/org/mpris/MediaPlayer2";
const QString PLAYER = "org.mpris.MediaPlayer2.Player";

// Looks at the condition before the clock, so it is asked at least once however short the limit. A
// timeout only returns false, and the caller has to turn that into a failure. The condition runs
// on the calling thread and may itself make bus calls.
bool until(const std::function<bool()> &done, int seconds = 15) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// studio's window playing the two demo minuets to no output, at the pace they are heard, with
// dbus-monitor writing the player's signals to a file.
class MprisTest : public testing::Test {
  protected:
    void SetUp() override {
        // A skip or a failed assertion here returns from SetUp, yet gtest still runs TearDown,
        // which is why TearDown asks whether the window thread was ever started.
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio"));
        // Qt then draws into memory, so the window needs no display server.
        session.env("QT_QPA_PLATFORM", "offscreen");
        session.env("STUDIO_MIDI_OUTS", "Test Synth");
        // Started ahead of the window, because signals sent before dbus-monitor listens are not in
        // its log. The "exec" puts dbus-monitor in the shell's place, so the started process is
        // the monitor itself.
        monitor = std::make_unique<support::StartedProgram>(
            shell("exec dbus-monitor --session \"type='signal',path='/org/mpris/MediaPlayer2'\" > '" +
                  signalLog + "'"));
        // session.run returns once the program has ended, so it gets a thread of its own while the
        // test talks to the window. That thread writes result, which may be read only after the
        // join.
        window = std::thread([this] {
            result = session.run({"--gui", "-o", "null", "--midi-out", "Test Synth",
                                  studiorun::examplesFolder() + "/minuet.pc",
                                  studiorun::examplesFolder() + "/minuet.mid"},
                                 120);
        });
        ASSERT_TRUE(until([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(BUS_NAME);
        })) << "the window took no name on the bus";
    }
    // Asks the window to quit over the bus, which lets session.run return and the join finish. The
    // exit code is read after that, when no other thread writes result any more. A thread still
    // joinable at its destruction would end the whole test program.
    void TearDown() override {
        if (window.joinable()) {
            QDBusInterface(BUS_NAME, OBJECT_PATH, "org.mpris.MediaPlayer2").call("Quit");
            window.join();
            EXPECT_EQ(result.exitCode, 0) << result.err;
        }
    }
    static support::ProgramRun shell(const std::string &command) {
        support::ProgramRun run;
        run.program = "/bin/sh";
        run.arguments = {"-c", command};
        run.environment = support::environmentWithout("STUDIO_");
        return run;
    }
    // An error reply is noted as a failure and the test goes on, so a poll that reads a property
    // too early fails the test even if a later reading succeeds. SetUp therefore waits for the bus
    // name before any property is read.
    QVariant property(const QString &name) {
        QDBusInterface properties(BUS_NAME, OBJECT_PATH, "org.freedesktop.DBus.Properties");
        QDBusReply<QDBusVariant> reply = properties.call("Get", PLAYER, name);
        EXPECT_TRUE(reply.isValid()) << name.toStdString() << ": " << reply.error().message().toStdString();
        return reply.value().variant();
    }
    void setProperty(const QString &name, const QVariant &value) {
        QDBusInterface properties(BUS_NAME, OBJECT_PATH, "org.freedesktop.DBus.Properties");
        // Set takes its value as a D-Bus variant. Without the QDBusVariant around it, the bare
        // bool, double or string would be sent and the signature would not match.
        QDBusMessage reply = properties.call("Set", PLAYER, name, QVariant::fromValue(QDBusVariant(value)));
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    // Blocks until the window has replied, so a property read afterwards is asked after the call
    // was handled. Any error reply counts as a failure, so a call meant to be refused cannot go
    // through here.
    void call(const QString &method, const QList<QVariant> &arguments = {}) {
        QDBusInterface player(BUS_NAME, OBJECT_PATH, PLAYER);
        QDBusMessage reply = player.callWithArgumentList(QDBus::Block, method, arguments);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
    }
    // QtDBus hands over a dictionary inside a variant still packed as a QDBusArgument, and the
    // cast unpacks it into a map.
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property("Metadata").value<QDBusArgument>()); }
    // MPRIS counts in microseconds: 20000000 becomes 20.0 seconds.
    double positionSeconds() { return property("Position").toLongLong() / 1e6; }
    std::string status() { return property("PlaybackStatus").toString().toStdString(); }
    // Runs one command to its end and returns what it printed without the closing newlines, so
    // that it compares equal to plain text. The list needs at least one argument, as the failure
    // message reads the first.
    std::string playerctl(const std::vector<std::string> &arguments) {
        support::ProgramRun run;
        run.program = "/usr/bin/playerctl";
        run.arguments = {"--player=studio"};
        run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
        run.environment = support::environmentWithout("STUDIO_");
        run.timeoutSeconds = 20;
        support::ProgramResult done = support::runProgram(run);
        EXPECT_EQ(done.exitCode, 0) << "playerctl " << arguments.front() << ": " << done.err;
        std::string out = done.out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // Stands before signalLog because members are initialised in the order they are declared and
    // signalLog asks the session for its path.
    studiorun::StudioSession session;
    std::string signalLog = session.path("signals.txt");
    std::unique_ptr<support::StartedProgram> monitor;
    std::thread window;
    studiorun::StudioResult result;
};

TEST_F(MprisTest, TheBusPlaysPausesSeeksAndSkipsAndHearsOfEachChange) {
    // Waits until half a second has been played, so the pause below stops a song that is really
    // moving.
    ASSERT_TRUE(until([this] { return status() == "Playing" && positionSeconds() > 0.5; }));
    QVariantMap song = metadata();
    EXPECT_EQ(song.value("xesam:title").toString(), "minuet.pc");
    // The length is in microseconds: 50120000 gives 50.12, within 1 of 50.
    EXPECT_NEAR(song.value("mpris:length").toLongLong() / 1e6, 50, 1);
    EXPECT_TRUE(song.value("xesam:url").toString().endsWith("/examples/minuet.pc"));
    // Kept to be sent back with SetPosition, which names the song it is meant for, and to be
    // compared with the next song's id.
    QDBusObjectPath track = song.value("mpris:trackid").value<QDBusObjectPath>();
    EXPECT_TRUE(track.path().startsWith("/org/mpris/MediaPlayer2/studio/track/"))
        << track.path().toStdString();
    EXPECT_TRUE(property("CanSeek").toBool());
    EXPECT_TRUE(property("CanGoNext").toBool());

    call("PlayPause");
    EXPECT_EQ(status(), "Paused");
    double pausedAt = positionSeconds();
    // A song still running would move by about 0.4 seconds here, eight times the tolerance below.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_NEAR(positionSeconds(), pausedAt, 0.05) << "the position stands while paused";
    call("PlayPause");
    EXPECT_EQ(status(), "Playing");

    // SetPosition jumps to an absolute place. The number must be a qlonglong, since the interface
    // takes a 64-bit integer and a plain int would be sent as a 32-bit one.
    call("SetPosition", {QVariant::fromValue(track), qlonglong{20'000'000}});
    EXPECT_TRUE(until([this] { return positionSeconds() >= 20; }, 5));
    EXPECT_LT(positionSeconds(), 24);
    // A track id that is not the playing song's moves nothing.
    call("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/studio/track/999")),
                         qlonglong{2'000'000}});
    // Had the foreign track id been obeyed, the position would be back at about 2 seconds.
    EXPECT_GE(positionSeconds(), 20);
    // Seek is relative: 20 and 10 seconds give at least 30. From below 24, five seconds of mere
    // playing would reach only about 29, so the wait succeeds through the seek.
    call("Seek", {qlonglong{10'000'000}});
    EXPECT_TRUE(until([this] { return positionSeconds() >= 30; }, 5));

    setProperty("Volume", 0.5);
    EXPECT_NEAR(property("Volume").toDouble(), 0.5, 0.01);
    setProperty("LoopStatus", "Playlist");
    EXPECT_EQ(property("LoopStatus").toString(), "Playlist");
    setProperty("Shuffle", true);
    EXPECT_TRUE(property("Shuffle").toBool());
    // Switched off again before Next, which is expected to lead to the second file of the list.
    setProperty("Shuffle", false);

    call("Next");
    EXPECT_TRUE(until([this] { return metadata().value("xesam:title").toString() == "Minuet in G major"; }));
    EXPECT_NE(metadata().value("mpris:trackid").value<QDBusObjectPath>().path(), track.path());
    // A file opened from the bus joins the playlist and plays.
    call("OpenUri", {QUrl::fromLocalFile(QString::fromStdString(studiorun::examplesFolder() + "/minuet.esq"))
                         .toString()});
    EXPECT_TRUE(until([this] { return metadata().value("xesam:url").toString().endsWith("/minuet.esq"); }));
    // Called directly, since call() would count the expected error reply as a failure.
    QDBusInterface player(BUS_NAME, OBJECT_PATH, PLAYER);
    EXPECT_EQ(player.call("OpenUri", "http://example.org/song.mid").type(), QDBusMessage::ErrorMessage);
    call("Stop");
    EXPECT_TRUE(until([this] { return status() == "Stopped"; }));

    std::string heard;
    // The result is left unused because the loop below names each missing text. Stopped is the
    // last change made, so once it is in the log the earlier signals are there too.
    until([&] {
        heard = studiorun::readText(signalLog);
        return heard.find("Stopped") != std::string::npos;
    });
    for (const char *said :
         {"member=Seeked", "member=PropertiesChanged", "\"PlaybackStatus\"", "\"Paused\"", "\"Metadata\"",
          "Minuet in G major", "\"Volume\"", "\"LoopStatus\"", "\"Stopped\""})
        EXPECT_NE(heard.find(said), std::string::npos) << said << " never signalled";
}

TEST_F(MprisTest, PlayerctlDrivesTheWindow) {
    ASSERT_TRUE(until([this] { return status() == "Playing"; }));
    // With --follow, playerctl prints a line at each status change. It is started while the song
    // plays, so its first line should be Playing.
    support::StartedProgram follower(shell("exec /usr/bin/playerctl --player=studio --follow status > '" +
                                           session.path("followed.txt") + "'"));
    EXPECT_EQ(playerctl({"metadata", "--format", "{{title}}|{{mpris:length}}"}), "minuet.pc|50120000");
    playerctl({"pause"});
    EXPECT_EQ(playerctl({"status"}), "Paused");
    playerctl({"play"});
    playerctl({"position", "15"});
    // The song plays on between the two commands, hence the wide tolerance.
    EXPECT_NEAR(std::stod(playerctl({"position"})), 15, 2);
    playerctl({"next"});
    EXPECT_TRUE(until([this] { return playerctl({"metadata", "title"}) == "Minuet in G major"; }));
    EXPECT_TRUE(until([this] {
        std::string followed = studiorun::readText(session.path("followed.txt"));
        return followed.find("Playing\nPaused\nPlaying") != std::string::npos;
    })) << studiorun::readText(session.path("followed.txt"));
}

TEST_F(MprisTest, ASecondWindowTakesANameOfItsOwn) {
    studiorun::StudioSession other;
    other.env("QT_QPA_PLATFORM", "offscreen");
    studiorun::StudioResult second;
    // This thread writes to locals of the test, so it must be joined before they go. That is also
    // why the wait below is an EXPECT: an ASSERT would return past the join.
    std::thread run([&] {
        second = other.run({"--gui", "-o", "null", "--quit-after-song", "--end", "3",
                            studiorun::examplesFolder() + "/minuet.mid"},
                           60);
    });
    EXPECT_TRUE(until([] {
        for (const QString &name :
             QDBusConnection::sessionBus().interface()->registeredServiceNames().value())
            if (name.startsWith(BUS_NAME + ".instance"))
                return true;
        return false;
    }));
    run.join();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(BUS_NAME))
        << "the first keeps its name";
}

TEST(MprisWithoutBus, TheWindowPlaysAndSaysNothingOfTheBus) {
    ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio"));
    studiorun::StudioSession session;
    session.env("QT_QPA_PLATFORM", "offscreen");
    // An address where nothing listens, inside the session's own folder, so that connecting to the
    // bus fails.
    session.env("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.path("no-bus-here"));
    studiorun::StudioResult run = session.run({"--gui", "-o", "null", "--quit-after-song", "--end", "1",
                                               studiorun::examplesFolder() + "/minuet.pc"},
                                              60);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The search heeds case, hence the several spellings.
    for (const char *said : {"bus", "Bus", "D-Bus", "DBus", "MPRIS"})
        EXPECT_EQ(run.err.find(said), std::string::npos) << run.err;
}

} // namespace

// The tests run on a private bus of their own, never on the desktop's: the program starts itself
// again under dbus-run-session.
int main(int argc, char **argv) {
    const char *runner = "/usr/bin/dbus-run-session";
    // The variable marks the second start. Without it the program would start itself under
    // dbus-run-session again and again.
    if (std::getenv("STUDIO_TEST_PRIVATE_BUS") == nullptr && ::access(runner, X_OK) == 0) {
        setenv("STUDIO_TEST_PRIVATE_BUS", "1", 1);
        // The "--" ends the runner's own options, so arguments such as --gtest_filter reach the
        // tests.
        std::vector<char *> again{const_cast<char *>(runner), const_cast<char *>("--")};
        for (int i = 0; i < argc; i++)
            again.push_back(argv[i]);
        // execv reads the list up to a null pointer.
        again.push_back(nullptr);
        ::execv(runner, again.data());
        // Reached only when execv failed, as on success it does not return.
        std::perror("cannot start dbus-run-session");
        return 1;
    }
    // Without the runner there is no private bus. Dropping the address makes the bus tests skip
    // instead of driving the desktop's players.
    if (std::getenv("STUDIO_TEST_PRIVATE_BUS") == nullptr)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    testing::InitGoogleTest(&argc, argv);
    // Made before the tests run because QtDBus needs an application object for its connections.
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
