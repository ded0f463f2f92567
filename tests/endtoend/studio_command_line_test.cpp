// The command line's shape as a user meets it: options before a subcommand, the exit statuses
// --help promises, and a pipe that closes early.
#include "tests/endtoend/studio_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using studiorun::StudioResult;
using studiorun::StudioSession;
using ::testing::HasSubstr;

std::string minuet(const std::string &extension) {
    return studiorun::examplesFolder() + "/minuet." + extension;
}

TEST(StudioCommandLine, OptionsBeforeASubcommandAreItsOwn) {
    StudioSession session;
    StudioResult quiet = session.run({"-q", "convert", minuet("mid"), "-o", session.path("quiet.pc")});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_TRUE(fs::exists(session.path("quiet.pc")));

    StudioResult rendered = session.run({"-q", "--no-midi", "-o", session.path("tape.wav"), minuet("pc")});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    std::string profile = session.path("other-profile");
    StudioResult decoded = session.run({"--profile", profile, "--set", "HalfSpeed=0", "decode",
                                        session.path("tape.wav"), "-o", session.path("back.pc")});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_TRUE(fs::exists(session.path("back.pc")));
    EXPECT_TRUE(fs::exists(profile + "/settings.txt")) << "the run used the profile given before decode";

    StudioResult help = session.run({"-v", "--help", "convert"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: studio convert"));
    // A word that only follows a file is a file.
    StudioResult song = session.run({"-o", "null", minuet("pc"), "convert"});
    EXPECT_EQ(song.exitCode, 1);
    EXPECT_THAT(song.err, HasSubstr("convert"));
}

TEST(StudioCommandLine, HelpListsEveryExitStatus) {
    StudioSession session;
    StudioResult help = session.run({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    for (const char *status :
         {"\n  0  ", "\n  1  ", "\n  2  ", "\n  129  ", "\n  130  ", "\n  141  ", "\n  143  "})
        EXPECT_THAT(help.out, HasSubstr(status));
}

// "studio -o - SONG | head -c 1" as a shell runs it, with SIGPIPE ignored or not by the caller:
// the run ends at once with 141 and writes nothing to standard error.
TEST(StudioCommandLine, StandardOutputIntoAClosedPipeEndsQuietly) {
    StudioSession session;
    for (const char *trap : {"", "trap '' PIPE; "}) {
        SCOPED_TRACE(trap);
        support::ProgramRun run;
        run.program = "/bin/sh";
        run.arguments = {"-c",
                         std::string(trap) +
                             "( \"$0\" -o - --no-midi \"$1\" 2>\"$2\"; echo $? >\"$3\" ) | head -c 1 "
                             ">/dev/null",
                         studiorun::binFolder() + "/studio",
                         minuet("pc"),
                         session.path("stderr.txt"),
                         session.path("status.txt")};
        run.environment = support::environmentWithout("STUDIO_");
        run.environment["STUDIO_PROFILE"] = session.path("profile");
        run.environment["STUDIO_MIDI"] = "virtual";
        StudioResult shell = support::runProgram(run);
        ASSERT_EQ(shell.exitCode, 0) << shell.err;
        EXPECT_EQ(studiorun::readText(session.path("status.txt")), "141\n");
        EXPECT_EQ(studiorun::readText(session.path("stderr.txt")), "");
    }
}

} // namespace
