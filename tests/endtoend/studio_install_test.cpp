// cmake --install into a temporary prefix, and the Debian package that CPack makes unpacked into a
// temporary root: the installed studio finds its kernel and components under lib/studio and plays
// a demo song; the manual page reads; the completion is valid bash; the desktop entry, the MIME
// types, the icon and the udev rule of the Lyra receiver are in place and valid.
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

// The files of a desktop program under prefix (share/, and the udev rule under lib/), each valid.
void expectDesktopFiles(const std::string &prefix, const std::string &folder) {
    for (const char *file :
         {"share/applications/studio.desktop", "share/mime/packages/studio.xml",
          "share/icons/hicolor/scalable/apps/studio.svg", "lib/udev/rules.d/70-studio-lyra-receiver.rules"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
    std::string output;
    EXPECT_EQ(
        shell("desktop-file-validate " + shellWord(prefix + "/share/applications/studio.desktop"), output), 0)
        << output;
    EXPECT_THAT(studiorun::readText(prefix + "/share/applications/studio.desktop"),
                HasSubstr("MimeType=application/x-pianocorder-song;application/x-eseq-song;audio/midi;"));
    EXPECT_THAT(studiorun::readText(prefix + "/lib/udev/rules.d/70-studio-lyra-receiver.rules"),
                HasSubstr("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"069b\", ATTRS{idProduct}==\"3008\", "
                          "TAG+=\"uaccess\""));
    // The MIME types work: a database built from the installed file names a song by its content.
    fs::create_directories(folder);
    ASSERT_EQ(shell("cp -r " + shellWord(prefix + "/share/mime") + " " + shellWord(folder + "/mime") +
                        " && update-mime-database " + shellWord(folder + "/mime"),
                    output),
              0)
        << output;
    fs::copy_file(studiorun::examplesFolder() + "/minuet.pc", folder + "/minuet-roll.bin");
    ASSERT_EQ(shell("XDG_DATA_DIRS=" + shellWord(folder + ":/usr/share") +
                        " gio info -a standard::content-type " + shellWord(folder + "/minuet-roll.bin"),
                    output),
              0)
        << output;
    EXPECT_THAT(output, HasSubstr("application/x-pianocorder-song"));
}

// The installed program, started from elsewhere with nothing of the build tree in its way, plays
// the demo song into a WAV file.
void expectInstalledProgramPlays(const studiorun::StudioSession &session, const std::string &program) {
    std::string song = session.path("song.wav");
    std::string environment = "env -u STUDIO_BIN_DIR STUDIO_PROFILE=" + shellWord(session.path("profile")) +
                              " STUDIO_MIDI=virtual STUDIO_MIDI_OUTS=";
    std::string output;
    ASSERT_EQ(shell("cd / && " + environment + " " + shellWord(program) + " -q --no-midi -o " +
                        shellWord(song) + " " + shellWord(studiorun::examplesFolder() + "/minuet.pc"),
                    output),
              0)
        << output;
    studiorun::Audio audio;
    std::string error;
    ASSERT_TRUE(studiorun::readAudio(song, audio, error)) << error;
    EXPECT_GT(audio.seconds(), 50);
}

TEST(StudioInstall, DebianPackageHoldsTheProgramAndPlaysUnpacked) {
    studiorun::StudioSession session;
    std::string output;
    ASSERT_EQ(shell("cd " + shellWord(STUDIO_BUILD_DIR) + " && cpack -G DEB -B " +
                        shellWord(session.path("package")),
                    output),
              0)
        << output;
    std::vector<fs::path> packages;
    for (const auto &entry : fs::directory_iterator(session.path("package")))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    ASSERT_EQ(packages.size(), 1u) << output;
    const std::string package = packages[0].string();
    ASSERT_EQ(shell("dpkg-deb -f " + shellWord(package) + " Package Depends", output), 0) << output;
    EXPECT_THAT(output, HasSubstr("Package: studio"));
    for (const char *dependency :
         {"libqt6widgets6", "libqt6dbus6", "libfluidsynth3", "libsdl2-2.0-0", "libsndfile1",
          "libhidapi-hidraw0", "librtmidi6", "timgm6mb-soundfont | fluid-soundfont-gm"})
        EXPECT_THAT(output, HasSubstr(dependency));

    const std::string root = session.path("root");
    ASSERT_EQ(shell("dpkg-deb -x " + shellWord(package) + " " + shellWord(root), output), 0) << output;
    for (const char *file : {"usr/bin/studio", "usr/lib/studio/libzentil.so",
                             "usr/lib/studio/libzentil_gui.so", "usr/lib/studio/libplatform.so",
                             "usr/lib/studio/zocs/klavex.zoc", "usr/lib/studio/zocs/quastel.zoc",
                             "usr/share/man/man1/studio.1", "usr/share/bash-completion/completions/studio"})
        EXPECT_TRUE(fs::exists(root + "/" + file)) << file;
    expectDesktopFiles(root + "/usr", session.path("mime-check"));
    expectInstalledProgramPlays(session, root + "/usr/bin/studio");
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

    expectInstalledProgramPlays(session, prefix + "/bin/studio");
    expectDesktopFiles(prefix, session.path("mime-check"));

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
