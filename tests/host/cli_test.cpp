// studio as a new user runs it: help, rendering a song to WAV, settings and song data across
// runs, bad options and files nothing plays. The program, the kernel and the platform library are
// copied beside the test component, so the program's folder is the test's data folder.
#include "tests/host/host_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

#include "tests/support/program_run.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

class StudioProgram : public testing::Test {
  protected:
    void SetUp() override {
        const char *bin = std::getenv("STUDIO_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "STUDIO_BIN_DIR is not set";
        ASSERT_TRUE(fs::exists(fs::path(bin) / "studio")) << "the studio program is not built";
        for (const char *file : {"studio", "libzentil.so", "libplatform.so", "libplatform_core.so"})
            fs::copy_file(fs::path(bin) / file, folder.data / file);
        setenv("STUDIO_PROFILE", folder.profile.c_str(), 1);
    }
    void TearDown() override { unsetenv("STUDIO_PROFILE"); }

    // The program with the test's environment but no display; a run that does not end within the
    // time limit answers 124 (killed by timeout).
    support::ProgramRun program(const std::vector<std::string> &arguments, int timeLimitSeconds = 60) const {
        support::ProgramRun run;
        run.program = (folder.data / "studio").string();
        run.arguments = arguments;
        run.environment = support::environmentWithout("");
        // With a display, studio without songs would open its window instead of answering.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            run.environment.erase(name);
        run.outputFolder = folder.root.string();
        run.timeoutSeconds = timeLimitSeconds;
        return run;
    }
    RunResult studio(const std::vector<std::string> &arguments, int timeLimitSeconds = 60) {
        support::ProgramResult result = support::runProgram(program(arguments, timeLimitSeconds));
        return {result.timedOut ? 124 : result.exitCode, result.out, result.err};
    }

    HostFolder folder;
};

TEST_F(StudioProgram, HelpAndVersion) {
    RunResult help = studio({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: studio [options] FILE|FOLDER..."));
    EXPECT_THAT(help.out, HasSubstr("--output"));
    RunResult version = studio({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, testing::StartsWith("studio "));
}

TEST_F(StudioProgram, RendersASongToWav) {
    std::string song =
        folder.writeSong("My Songs/first tone.sine", {{"length_ms", "250"}, {"frequency", "220"}});
    std::string output = (folder.work / "rendered song.wav").string();
    RunResult run = studio({"-o", output, song});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile sound;
    ASSERT_TRUE(readSoundFile(output, sound));
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.frames, 12000);
    EXPECT_NEAR(sound.samples[2 * 100], expectedSine(220, 48000, 100), 1 << 16);
}

TEST_F(StudioProgram, SettingsSurviveARestart) {
    RunResult set = studio({"--set", "TestGreeting=guten Tag", "--set", "Output=null"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    RunResult list = studio({"--settings"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("TestGreeting (str, studio.configgroup.string) = guten Tag"));
    EXPECT_THAT(list.out, HasSubstr("Output (str, studio.configgroup.string) = null"));
    // The stored output is used when -o is not given.
    std::string song = folder.writeSong("quiet.sine", {{"length_ms", "50"}});
    EXPECT_EQ(studio({song}).exitCode, 0);
}

TEST_F(StudioProgram, SongDataSurvivesARestart) {
    std::string song = folder.writeSong("counted.sine", {{"length_ms", "50"}, {"remember", "1"}});
    ASSERT_EQ(studio({"-o", "null", song}).exitCode, 0);
    ASSERT_EQ(studio({"-o", "null", song}).exitCode, 0);
    EXPECT_THAT(folder.logged("play_count"), ElementsAre("0", "1"));
}

TEST_F(StudioProgram, BadCommandLinesAndUnplayableFilesFailClearly) {
    std::ofstream(folder.work / "letter.txt") << "Dear user";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char *message;
    };
    for (const Case &c : std::vector<Case>{{{"--bogus"}, 2, "studio: unknown option --bogus"},
                                           {{}, 2, "nothing to play"},
                                           {{"-o", "out.ogg", "x.sine"}, 2, "unknown output \"out.ogg\""},
                                           {{"-o", "null", (folder.work / "absent.sine").string()},
                                            1,
                                            "absent.sine: no such file or folder"},
                                           {{"-o", "null", (folder.work / "letter.txt").string()},
                                            1,
                                            "no component plays this kind of file"},
                                           {{"--set", "Missing=1"}, 1, "there is no setting \"Missing\""}}) {
        RunResult run = studio(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

TEST_F(StudioProgram, RepeatEndsWhenNoSongOfThePlaylistCanBePlayed) {
    ASSERT_EQ(studio({"--set", "Repeat=1"}).exitCode, 0);
    std::ofstream(folder.work / "letter.txt") << "Dear user";
    // Accepted by the converter, but it never delivers a block.
    std::string silent = folder.writeSong("silent.sine", {{"length_ms", "0"}});
    RunResult run = studio({"-o", "null", silent, (folder.work / "letter.txt").string()}, 20);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("silent.sine: the song could not be opened"));
    EXPECT_THAT(run.err, HasSubstr("letter.txt: no component plays this kind of file"));
    EXPECT_THAT(run.err, HasSubstr("No song of the playlist can be played"));
}

TEST_F(StudioProgram, AnInterruptStopsPlaybackCleanly) {
    std::string song = folder.writeSong("long.sine", {{"length_ms", "60000"}});
    support::StartedProgram program(this->program({"-q", "-o", "null", "--realtime", song}));
    ASSERT_TRUE(program.started());
    // Wait until the song plays, then interrupt once.
    for (int i = 0; i < 200 && folder.logged("title_seen").empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    program.signal(SIGINT);
    // -1: the program was killed by the signal instead of stopping.
    EXPECT_EQ(program.wait(), 130);
    // The component was shut down as at any other end.
    EXPECT_THAT(folder.logged("event"), ElementsAre("200", "400", "410"));
}

} // namespace
} // namespace hosttest
