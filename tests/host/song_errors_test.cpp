// Songs and outputs that cannot be used are reported with their real cause.
#include "host/playback/song_file_check.h"
#include "tests/host/host_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// Feeds the player songs and outputs it cannot use and checks that it exits with status 1 and
// names the real cause. The tests build their own HostFolder, set up an obstacle in it (a FIFO, a
// link loop, a locked file, a full device, a size limit) and, except for the permission test, run
// the whole program through runKernel. That test asks host::unreadableSongReason directly.
// Negative matches make sure that a vaguer message does not appear beside the cause.
TEST(SongErrors, EachKindOfUnusableSongNamesItsCause) {
    HostFolder folder;
    fs::path fifo = folder.work / "pipe.sine", loop = folder.work / "loop.sine",
             other = folder.work / "other.sine";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The two links point at each other, so following either one never reaches a file. The first
    // can be made while its target does not exist yet.
    fs::create_symlink(other, loop);
    fs::create_symlink(loop, other);
    fs::create_directories(folder.work / "songs");
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    for (const Case &c : std::vector<Case>{
             {{fifo.string()}, "pipe.sine: it is a FIFO, not a file"},
             {{"/dev/null"}, "/dev/null: it is a device, not a file"},
             {{loop.string()}, "loop.sine: a loop of symbolic links"},
             {{"--info", (folder.work / "songs").string()}, "songs holds no playable files"},
             {{"--info", fifo.string()}, "pipe.sine: it is a FIFO, not a file"},
         }) {
        std::vector<std::string> arguments = {"--profile", folder.profile.string(), "-o", "null"};
        // The --info cases replace the default arguments, so they run without an output option.
        if (c.arguments[0] == "--info")
            arguments = {"--profile", folder.profile.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        RunResult run = runKernel(folder.data, arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.err, Not(HasSubstr("no component plays"))) << c.message;
    }
}

TEST(SongErrors, AnUnreadableFileIsPermissionDenied) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    HostFolder folder;
    fs::path song = folder.writeSong("locked.sine", {});
    fs::permissions(song, fs::perms::none);
    EXPECT_EQ(host::unreadableSongReason(song.string()), "permission denied");
}

TEST(SongErrors, AFlacFileOnAFullDeviceSaysTheDeviceIsFull) {
    HostFolder folder;
    fs::path output = folder.work / "full.flac";
    // Every write to /dev/full fails with ENOSPC, and the link gives the device a name that ends
    // in .flac.
    fs::create_symlink("/dev/full", output);
    std::string song = folder.writeSong("tone.sine", {{"length_ms", "100"}});
    RunResult run =
        runKernel(folder.data, {"--profile", folder.profile.string(), "-o", output.string(), song});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("full.flac: No space left on device"));
    EXPECT_THAT(run.err, Not(HasSubstr("initialization")));
}

// WAV blocks are gathered before they are written; a write that fails later in the song (here at
// the size limit of the process) still fails the song.
TEST(SongErrors, AWavFileThatCannotGrowFailsTheSong) {
    HostFolder folder;
    std::string output = (folder.work / "limited.wav").string();
    std::string song = folder.writeSong("tone.sine", {{"length_ms", "5000"}});
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Starting from the current limits keeps the hard limit as it was, so the soft limit can be
    // raised again afterwards without privileges.
    rlimit limited = previous;
    limited.rlim_cur = 300 * 1024; // less than the song's five seconds of audio
    // SIGXFSZ would by default end the process at the limit. Ignored, it lets the write fail with
    // EFBIG, which the program can report. A program started from here inherits both the ignored
    // signal and the limit.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RunResult run = runKernel(folder.data, {"--profile", folder.profile.string(), "-o", output, song});
    // The limit and the handler are put back before the checks, so a failed check cannot leave
    // later tests with them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write " + output));
}

} // namespace
} // namespace hosttest
