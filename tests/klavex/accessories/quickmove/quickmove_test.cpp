// QuickMove on temporary folders through the shared fake host: the moves, the cases left alone,
// every error box, a destination that exists, and a move to another file system.
#include "klavex/accessories/quickmove/quickmove.h"

#include "runtime/dispatchcall.h"
#include "tests/support/fake_host.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One playlist, number 0, whose current entry moves on when the core is told "next".
class FakePlaylist : public Dispatchable {
  public:
    // Returns 1 for a message it answers and 0 for others. A removal is recorded by index and
    // lowers the count, but `current` is left as it was, so a test sees exactly which index was
    // asked for.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        switch (message) {
        case QuickMovePlaylistCode::getEntryCount:
            dispatchResult<int32_t>(result, entries);
            return 1;
        case QuickMovePlaylistCode::getCurrentEntry:
            dispatchResult<int32_t>(result, current);
            return 1;
        case QuickMovePlaylistCode::removeEntry:
            removed.push_back(dispatchArgument<int32_t>(arguments, argumentCount, 0));
            entries--;
            return 1;
        default:
            return 0;
        }
    }
    // Three entries with entry 1 playing leave room to move on: after "next" the current entry is
    // 2, while the song being moved is still entry 1.
    int32_t entries = 3;
    int32_t current = 1;
    // When false, "next" is still recorded by the core but `current` stays put, so a wait for the
    // playlist to move on runs to its end.
    bool movesOnNext = true;
    std::vector<int32_t> removed;
};

// Hands out the one playlist for number 0. With `hasPlaylist` false, or for another number, it
// returns 0 and writes no result, which is how a host without a current playlist looks to the
// caller.
class FakePlaylists : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        if (message == QuickMovePlaylistCode::getCurrentPlaylist) {
            dispatchResult<int32_t>(result, 0);
            return 1;
        }
        if (message == QuickMovePlaylistCode::getPlaylist && hasPlaylist &&
            dispatchArgument<int32_t>(arguments, argumentCount, 0) == 0) {
            dispatchResult<Dispatchable *>(result, &playlist);
            return 1;
        }
        return 0;
    }
    FakePlaylist playlist;
    bool hasPlaylist = true;
};

// The fake core with a status to choose; "next" moves the playlist on.
class PlayingCore : public support::FakeCore {
  public:
    // Keeps a reference, so the playlist has to outlive the core.
    explicit PlayingCore(FakePlaylist &playlist) : playlist(playlist) {}
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        if (message == CoreCode::getStatus) {
            dispatchResult<int32_t>(result, status);
            return 1;
        }
        int answered = FakeCore::dispatch(message, result, arguments, argumentCount);
        // The button code is the second argument. The base class has already handled the press
        // here, and the playlist has moved on by the time the call returns, so the caller finds
        // the new entry at its first look.
        if (message == CoreCode::userButton && dispatchArgument<int32_t>(arguments, argumentCount, 1) == 4 &&
            playlist.movesOnNext)
            playlist.current++;
        return answered;
    }
    int32_t status = 1;
    FakePlaylist &playlist;
};

// A file that cannot be opened reads as an empty string, the same as an empty file. That lets
// `boxes()` return "" when no box was logged, and it is why the tests ask `fs::exists` when a file
// has to be gone.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class QuickMoveTest : public ::testing::Test {
  public: // the case tables arrange through a reference to the fixture
    // Builds the ordinary case: a.mid is playing from the music folder and QuickMove folder 2
    // points at "kept". Tests then change one part of it.
    void SetUp() override {
        boxLog = folder.path("boxes.log");
        setenv("STUDIO_MESSAGEBOX_LOG", boxLog.c_str(), 1);
        host.install();
        host.addHostService(&coreFactory);
        fs::create_directories(folder.path("music"));
        fs::create_directories(folder.path("kept"));
        source = folder.writeText("music/a.mid", "MThd song bytes");
        core.playstring = "file:" + source;
        host.settings["QuickMoveDir2"] = folder.path("kept");
        // Waits are recorded instead of slept, so tests can compare the exact sequence of pauses
        // and the long retries take no real time.
        system.sleep = [this](int milliseconds) { sleeps.push_back(milliseconds); };
        system.copyNew = copyToNewFile;
        // Counts the attempt, then really deletes through the system's own function, so the tests
        // see true results on disk.
        system.remove = [this](const std::string &path) {
            removeAttempts++;
            return systemQuickMoveSystem().remove(path);
        };
    }
    // The log lies in this test's temporary folder, which disappears with the fixture. Leaving the
    // variable set would point later tests at a folder that no longer exists.
    void TearDown() override { unsetenv("STUDIO_MESSAGEBOX_LOG"); }

    void run(int folderNumber = 2, bool showErrors = true) {
        quickMoveFile(&playlists, folderNumber, showErrors, system);
    }
    std::string boxes() { return readFile(boxLog); }
    // Nothing happened: the source is in place, no button was pressed, no entry removed.
    void expectUntouched() {
        // Checking the content as well as the presence of the source also catches a file that was
        // emptied or rewritten in place.
        EXPECT_EQ(readFile(source), "MThd song bytes");
        EXPECT_TRUE(core.buttons.empty());
        EXPECT_TRUE(playlists.playlist.removed.empty());
    }

    // The order of these members matters: `core` refers to the playlist inside `playlists`, and
    // `coreFactory` refers to `core`, so each is built after, and destroyed before, what it refers
    // to.
    support::TemporaryFolder folder{"quickmove"};
    std::string boxLog;
    support::FakeHost host;
    FakePlaylists playlists;
    PlayingCore core{playlists.playlist};
    support::FakeCoreFactory coreFactory{core};
    std::string source;
    QuickMoveSystem system;
    std::vector<int> sleeps;
    int removeAttempts = 0;
};

TEST_F(QuickMoveTest, ThePlayingFileMovesAndPlaybackGoesOnToTheNextEntry) {
    // Spaces at the end of the setting are not part of the folder name; the file still has to
    // arrive in "kept".
    host.settings["QuickMoveDir2"] = folder.path("kept") + "   ";
    run();
    EXPECT_EQ(readFile(folder.path("kept/a.mid")), "MThd song bytes");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(core.buttons, std::vector<int32_t>{4});
    // The index is that of the song that was playing, 1, and not the current entry after "next",
    // which is 2 by now. Reading the index after the button press would remove the wrong song.
    EXPECT_EQ(playlists.playlist.removed, std::vector<int32_t>{1});
    // One pause of 250 ms and nothing more: the fake playlist moves on at once and the first
    // delete succeeds, so neither the 100 ms polls nor the delete retries add to the list.
    EXPECT_EQ(sleeps, std::vector<int>{250});
    EXPECT_EQ(boxes(), "");
}

TEST_F(QuickMoveTest, TheOnlyEntryStopsPlaybackAndLeavesThePlaylistEmpty) {
    playlists.playlist.entries = 1;
    playlists.playlist.current = 0;
    host.settings["QuickMoveDir2"] = folder.path("kept") + "/";
    run();
    EXPECT_EQ(readFile(folder.path("kept/a.mid")), "MThd song bytes");
    EXPECT_FALSE(fs::exists(source));
    // With a single entry there is no next song to go to, so button 3, stop, is expected instead
    // of 4.
    EXPECT_EQ(core.buttons, std::vector<int32_t>{3});
    EXPECT_EQ(playlists.playlist.removed, std::vector<int32_t>{0});
    EXPECT_EQ(playlists.playlist.entries, 0);
    EXPECT_EQ(sleeps, std::vector<int>{250});
}

// All cases share one fixture, which works because none of them may move the file. The path over
// the limit is a slash and 259 letters, 260 characters; `QuickMovePaths` shows that 259 are still
// accepted.
TEST_F(QuickMoveTest, CasesLeftAlone) {
    struct Case {
        const char *name;
        std::function<void(QuickMoveTest &)> arrange;
        int folderNumber;
    } cases[] = {
        {"a stream", [](QuickMoveTest &t) { t.core.playstring = "http://radio.example/stream"; }, 2},
        {"nothing playing", [](QuickMoveTest &t) { t.core.status = 0; }, 2},
        {"folder number 5", [](QuickMoveTest &) {}, 5},
        {"folder number 0", [](QuickMoveTest &) {}, 0},
        {"no current playlist", [](QuickMoveTest &t) { t.playlists.hasPlaylist = false; }, 2},
        {"an empty path", [](QuickMoveTest &t) { t.core.playstring = "file:"; }, 2},
        {"a path without a separator", [](QuickMoveTest &t) { t.core.playstring = "file:a.mid"; }, 2},
        {"a path ending in a separator", [](QuickMoveTest &t) { t.core.playstring = "file:/music/"; }, 2},
        {"a path over the limit",
         [](QuickMoveTest &t) { t.core.playstring = "file:/" + std::string(259, 'x'); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Saved because several cases overwrite it; it is put back at the end of the loop together
        // with the other things a case can change.
        std::string playstring = core.playstring;
        c.arrange(*this);
        // Error boxes are on by default here, so the empty log below shows that these cases stay
        // silent even when errors may be shown.
        run(c.folderNumber);
        expectUntouched();
        EXPECT_TRUE(fs::is_empty(folder.path("kept")));
        EXPECT_EQ(boxes(), "");
        core.playstring = playstring;
        core.status = 1;
        host.settings["QuickMoveDir2"] = folder.path("kept");
        playlists.hasPlaylist = true;
    }
    // Without the playlist service nothing is even asked of the core.
    size_t coreMessages = core.received.size();
    // The earlier cases have already sent messages to the core, so the count before the call is
    // compared instead of expecting none.
    quickMoveFile(nullptr, 2, true, system);
    EXPECT_EQ(core.received.size(), coreMessages);
}

// A folder that is not set (empty, the default, or the root that older settings held) moves
// nothing; with errors shown the user hears once per folder where to set it.
TEST_F(QuickMoveTest, AFolderNotSetMovesNothingAndSaysSoOnce) {
    // Three forms of "not set": no value at all, the root "/", and an old drive root followed by
    // two spaces, which has to be recognised after the spaces are dropped.
    host.settings.erase("QuickMoveDir1");
    host.settings["QuickMoveDir3"] = "/";
    host.settings["QuickMoveDir4"] = "C:\\  ";
    std::string told;
    // `told` grows by one line per folder and the log is not cleared, so each comparison also
    // shows that the earlier folders did not speak again.
    for (int number : {1, 3, 4}) {
        SCOPED_TRACE(number);
        // The quiet run has to come before the loud ones: it shows that a move without boxes does
        // not use up the single message. The two loud runs that follow must add just one line
        // between them.
        run(number, false); // the remote: no box
        EXPECT_EQ(boxes(), told);
        run(number, true);
        run(number, true);
        expectUntouched();
        std::string n = std::to_string(number);
        // The log holds a line break inside a box as the four characters \r\n, so the doubled
        // backslashes here are intended and a box stays on one line.
        told += "QuickMove\tQuickMove folder " + n + " is not set, so F" + n +
                " moves nothing.\\r\\nChoose the folder under File > Preferences... > QuickMove Folders, or "
                "with studio --set QuickMoveDir" +
                n + "=FOLDER.\n";
        EXPECT_EQ(boxes(), told);
    }
    EXPECT_TRUE(fs::is_empty(folder.path("kept")));
}

// QuickMoves into another file system killed at random moments: the song is whole under its
// name in the music folder or the QuickMove folder (or both), and that folder holds nothing else.
TEST_F(QuickMoveTest, KilledQuickMovesLeaveOnlyWholeSongs) {
    support::TemporaryFolder other{"quickmove-killed"};
    // The unique name of `other` is borrowed for a folder in /dev/shm. Where that does not exist,
    // the target falls back to a folder inside `other`, and the test still runs but may not cross
    // file systems.
    fs::path target = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") / other.folder().filename()
                                                   : other.folder() / "kept";
    fs::create_directories(target);
    host.settings["QuickMoveDir2"] = target.string();
    // Four MiB take long enough to copy that a kill can land in the middle, and random bytes make
    // a partial or misplaced block show up in the comparison.
    std::string song(4 << 20, 0);
    // The fixed seed repeats the same song and delays with the same standard library; where the
    // kill lands in the move still depends on scheduling.
    std::mt19937 numbers(11);
    for (char &byte : song)
        byte = static_cast<char>(numbers());
    std::uniform_int_distribution<int> delays(0, 30000);
    for (int runNumber = 0; runNumber < 12; runNumber++) {
        // An earlier round may have moved the source away, so it is written anew. The unnamed
        // stream is closed at the end of this statement, so the whole song is in the file before
        // the fork.
        std::ofstream(source, std::ios::binary | std::ios::trunc) << song;
        int delay = delays(numbers);
        // The child works on its own copy of the fakes, so the parent's playlist and core stay as
        // they were and every round starts from entry 1.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            run();
            // `_exit` skips destructors and exit handlers. A normal exit would let the child
            // delete temporary folders the parent still uses and print buffered test output twice.
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        // A child that has already finished stays a zombie until `waitpid`, so the signal cannot
        // hit another process. After `waitpid` the child is gone and the files no longer change.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        SCOPED_TRACE("run " + std::to_string(runNumber) + " killed after " + std::to_string(delay) + " us");
        // Both may exist when the kill falls between the finished copy and the delete; each one
        // present must then be whole.
        bool inSource = fs::exists(source), inTarget = fs::exists(target / "a.mid");
        EXPECT_TRUE(inSource || inTarget);
        if (inSource) {
            // Compared inside `EXPECT_TRUE` so that a failure does not print megabytes of binary
            // data.
            EXPECT_TRUE(readFile(source) == song);
        }
        if (inTarget) {
            EXPECT_TRUE(readFile((target / "a.mid").string()) == song);
        }
        // A copy cut short may not leave a partly written file behind under some other name
        // either.
        for (const auto &entry : fs::directory_iterator(target)) {
            EXPECT_EQ(entry.path().filename(), "a.mid");
        }
        // A destination that exists is refused, so a leftover copy would make the next round end
        // before it copies anything. Removing a file that is not there is no error.
        fs::remove(target / "a.mid");
    }
    fs::remove_all(target);
}

TEST_F(QuickMoveTest, ACopyThatCannotBeMadeChangesNothingAndNamesTheDestination) {
    folder.writeText("kept/a.mid", "another song");
    struct Case {
        const char *name;
        std::string folderSetting;
        std::string destination;
    } cases[] = {
        {"an existing file", folder.path("kept"), folder.path("kept/a.mid")},
        {"a missing folder", folder.path("missing"), folder.path("missing/a.mid")},
        {"a destination over the limit", "/" + std::string(260, 'd'), "/" + std::string(260, 'd') + "/a.mid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.settings["QuickMoveDir2"] = c.folderSetting;
        // Each run starts without a log, so the comparison sees the boxes of that run alone.
        fs::remove(boxLog);
        run(2, true);
        expectUntouched();
        std::string expected = "QuickMove Error\tUnable to create file " + c.destination;
        // The message is cut to 359 characters after the title and tab. The fixed words take 22,
        // so a destination of more than 337 characters would be shortened. The third case has 1 +
        // 260 + 6 = 267, giving 289, and appears in full.
        EXPECT_EQ(boxes(), expected.substr(0, std::string("QuickMove Error\t").size() + 359) + "\n");
        // The remote asks without error boxes.
        fs::remove(boxLog);
        run(2, false);
        expectUntouched();
        EXPECT_EQ(boxes(), "");
    }
    EXPECT_EQ(readFile(folder.path("kept/a.mid")), "another song");
}

TEST_F(QuickMoveTest, AnUndeletableSourceIsTriedTenTimesAndReportedWhileTheCopyStays) {
    // This replaces the function from `SetUp`, so it has to count the attempts itself. It reports
    // failure and leaves the file in place.
    system.remove = [this](const std::string &) {
        removeAttempts++;
        return false;
    };
    playlists.playlist.movesOnNext = false; // the player never moves on: the poll gives up
    run(2, true);
    EXPECT_EQ(readFile(folder.path("kept/a.mid")), "MThd song bytes");
    EXPECT_EQ(readFile(source), "MThd song bytes");
    EXPECT_EQ(removeAttempts, 10);
    // The expected pauses in order: 250 ms after the button, 50 polls of 100 ms (5 s) for a
    // playlist that does not move on, then 250 ms for each of the ten failed deletes (2.5 s).
    std::vector<int> expectedSleeps{250};
    expectedSleeps.insert(expectedSleeps.end(), 50, 100);
    expectedSleeps.insert(expectedSleeps.end(), 10, 250);
    EXPECT_EQ(sleeps, expectedSleeps);
    EXPECT_TRUE(playlists.playlist.removed.empty());
    EXPECT_EQ(boxes(), "QuickMove Error\tUnable to delete " + source + "\n");

    // The copy from the first run has to go, or the second run would be refused at the copy and
    // would not reach the delete whose silence is checked here.
    fs::remove(folder.path("kept/a.mid"));
    fs::remove(boxLog);
    run(2, false);
    EXPECT_EQ(boxes(), "");
}

TEST_F(QuickMoveTest, AMoveToAnotherFileSystemCopiesTheWholeFileBeforeDeleting) {
    // The word `struct` is needed because a function of the same name hides the type.
    struct stat shm {
    }, temporary{};
    // Equal device numbers mean one file system, where the move would not cross a border and the
    // test would show nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.folder().c_str(), &temporary) != 0 ||
        shm.st_dev == temporary.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    support::TemporaryFolder other{"quickmove"};
    fs::path target = fs::path("/dev/shm") / other.folder().filename();
    fs::create_directories(target);
    std::string song(300000, '\0');
    // `i * 7` alone repeats every 256 bytes; adding `i / 256` shifts each block by one. Byte 0 is
    // 0 while byte 256 is 1792 + 1, which is 1 as a byte, so a lost or repeated block changes the
    // content.
    for (size_t i = 0; i < song.size(); i++)
        song[i] = static_cast<char>(i * 7 + i / 256);
    std::ofstream(source, std::ios::binary | std::ios::trunc) << song;
    host.settings["QuickMoveDir2"] = target.string();
    run();
    EXPECT_EQ(readFile((target / "a.mid").string()), song);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(boxes(), "");
    // `other` cleans up its own folder, not the one of the same name in /dev/shm.
    fs::remove_all(target);
}

TEST(QuickMovePaths, SourceFileNameAndDestination) {
    // The "file:" prefix is matched without regard to case and is required: a bare path or a null
    // string gives an empty result.
    EXPECT_EQ(quickMoveSourcePath("file:/music/a.mid"), "/music/a.mid");
    EXPECT_EQ(quickMoveSourcePath("FILE:/music/a.mid"), "/music/a.mid");
    EXPECT_EQ(quickMoveSourcePath("/music/a.mid"), "");
    EXPECT_EQ(quickMoveSourcePath(nullptr), "");
    // A slash and 258 letters make 259 characters, the longest path accepted.
    EXPECT_EQ(quickMoveSourcePath(("file:/" + std::string(258, 'x')).c_str()).size(), 259u);

    // A path without any '/' gives an empty name, as does one that ends in '/'; callers take the
    // empty name as nothing to move.
    const std::pair<std::string, std::string> names[] = {
        // Only '/' separates folders: '\\' and ':' are characters of a name.
        {"/music/a.mid", "a.mid"}, {"/music/C:\\Music\\a.mid", "C:\\Music\\a.mid"},
        {"C:a.mid", ""},           {"/music/b\\c.mid", "b\\c.mid"},
        {"/music/", ""},           {"a.mid", ""},
    };
    for (const auto &[path, name] : names) {
        EXPECT_EQ(quickMoveFileName(path), name) << path;
    }

    // Spaces at the end are dropped, inner ones stay, and one slash at the end is not doubled. A
    // setting of a single character is kept as it is, so "/" gives "//a.mid" and " " gives "
    // /a.mid".
    const std::pair<std::string, std::string> destinations[] = {
        {"/songs   ", "/songs/a.mid"},     {"/songs/", "/songs/a.mid"}, {"/", "//a.mid"}, {" ", " /a.mid"},
        {"/my songs ", "/my songs/a.mid"},
    };
    for (const auto &[setting, destination] : destinations) {
        EXPECT_EQ(quickMoveDestination(setting, "a.mid"), destination) << setting;
    }
}

TEST(CopyToNewFile, CopiesEveryByteAndNeverWritesOverAFile) {
    support::TemporaryFolder folder{"quickmove-copy"};
    std::string big(200000, 'b');
    // One odd byte far into the file shows whether the pieces arrive in their right places, which
    // 200000 equal letters would not.
    big[123456] = 'X';
    std::string source = folder.writeText("source.bin", big);
    EXPECT_TRUE(copyToNewFile(source, folder.path("copy.bin")));
    EXPECT_EQ(readFile(folder.path("copy.bin")), big);

    std::string existing = folder.writeText("existing.bin", "keep me");
    // An existing destination has to be reported as failure with its content untouched; the caller
    // must not delete the source after that.
    EXPECT_FALSE(copyToNewFile(source, existing));
    EXPECT_EQ(readFile(existing), "keep me");

    // A dangling link in the way is not followed.
    fs::create_symlink(folder.path("elsewhere.bin"), folder.path("link.bin"));
    EXPECT_FALSE(copyToNewFile(source, folder.path("link.bin")));
    EXPECT_FALSE(fs::exists(folder.path("elsewhere.bin")));

    // A source that is missing, or that is a folder, has to fail without leaving an empty
    // destination file behind.
    EXPECT_FALSE(copyToNewFile(folder.path("missing.bin"), folder.path("none.bin")));
    EXPECT_FALSE(copyToNewFile(folder.folder().string(), folder.path("folder.bin")));
    EXPECT_FALSE(fs::exists(folder.path("none.bin")));
    EXPECT_FALSE(fs::exists(folder.path("folder.bin")));
}

} // namespace
