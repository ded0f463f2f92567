// cmake --install into a temporary prefix: the installed studio finds its kernel and components
// under lib/studio and plays a demo song; the manual page reads; the completion is valid bash.
#include "tests/endtoend/studio_run.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Runs a shell command line, its output into `output`; the exit status.
int shell(const std::string &command, std::string &output) {
    output.clear();
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shellWord(const std::string &text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(StudioInstall, InstalledProgramPlaysAndItsManualPageReads) {
    studiorun::StudioSession session; // for its folder
    std::string prefix = session.path("prefix");
    std::string output;
    ASSERT_EQ(shell(shellWord(CMAKE_COMMAND) + " --install " + shellWord(STUDIO_BUILD_DIR) + " --prefix " +
                        shellWord(prefix),
                    output),
              0)
        << output;
    for (const char *file :
         {"bin/studio", "lib/studio/libzentil.so", "lib/studio/libplatform.so", "lib/studio/zocs/klavex.zoc",
          "lib/studio/zocs/xml/pianocorder/pianocorder-prefs.xml", "share/man/man1/studio.1",
          "share/bash-completion/completions/studio"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
    EXPECT_FALSE(fs::exists(prefix + "/bin/libzentil.so"));

    // The installed program, started from elsewhere, with nothing of the build tree in its way.
    std::string song = session.path("song.wav");
    std::string environment = "env -u STUDIO_BIN_DIR STUDIO_PROFILE=" + shellWord(session.path("profile")) +
                              " STUDIO_MIDI=virtual STUDIO_MIDI_OUTS=";
    ASSERT_EQ(shell("cd / && " + environment + " " + shellWord(prefix + "/bin/studio") + " -q --no-midi -o " +
                        shellWord(song) + " " + shellWord(studiorun::examplesFolder() + "/minuet.pc"),
                    output),
              0)
        << output;
    studiorun::Audio audio;
    std::string error;
    ASSERT_TRUE(studiorun::readAudio(song, audio, error)) << error;
    EXPECT_GT(audio.seconds(), 50);

    ASSERT_EQ(
        shell("MANPAGER=cat MANWIDTH=80 man -l " + shellWord(prefix + "/share/man/man1/studio.1"), output), 0)
        << output;
    for (const char *part :
         {"SYNOPSIS", "--tempo PERCENT", "--cd", "ENVIRONMENT", "EXIT STATUS", "STUDIO_PROFILE"})
        EXPECT_THAT(output, HasSubstr(part));
    EXPECT_EQ(shell("bash -c " + shellWord("source " +
                                           shellWord(prefix + "/share/bash-completion/completions/studio") +
                                           " && complete -p studio"),
                    output),
              0)
        << output;
    EXPECT_THAT(output, HasSubstr("_studio"));
}

} // namespace
