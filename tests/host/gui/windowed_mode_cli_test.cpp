// studio --gui as a user (or a bug report) runs it, on Qt's offscreen platform: a song plays to
// virtual MIDI while the main window and the control window are written as pictures, the
// program ends with the playlist, and the open window comes back at the next start.
#include "tests/endtoend/studio_run.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/surface/surface.h"

namespace {

namespace fs = std::filesystem;

class WindowedModeRun : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio"));
        session.env("QT_QPA_PLATFORM", "offscreen");
        session.env("STUDIO_MIDI_OUTS", "Test Synth");
        session.env("STUDIO_MIDI_LOG", session.path("midi.log"));
    }
    studiorun::StudioResult runWindowed(std::vector<std::string> extra) {
        std::vector<std::string> arguments = {"--gui",
                                              studiorun::examplesFolder() + "/minuet.pc",
                                              "-o",
                                              "null",
                                              "--midi-out",
                                              "Test Synth",
                                              "--snapshot",
                                              session.path("shots"),
                                              "--snapshot-at",
                                              "0.5,1",
                                              "--quit-after-song",
                                              "--end",
                                              "1.5"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return session.run(arguments, 60);
    }
    platform::Surface picture(const std::string &name) {
        return platform::Surface::loadPng(session.path("shots/" + name));
    }

    studiorun::StudioSession session;
};

TEST_F(WindowedModeRun, PlaysToMidiWritesTheOpenWindowsAndEndsWithThePlaylist) {
    studiorun::StudioResult run = runWindowed({"--open", "Pianocorder Control"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char *at : {"0.5", "1"}) {
        platform::Surface main = picture(std::string("studio-") + at + ".png");
        platform::Surface control = picture(std::string("Pianocorder Control-") + at + ".png");
        ASSERT_FALSE(main.isNull()) << at;
        ASSERT_FALSE(control.isNull()) << at;
        // The control window is never smaller than its minimum, and the main window holds it.
        EXPECT_GE(control.width(), 240);
        EXPECT_GE(control.height(), 150);
        EXPECT_GT(main.width(), control.width());
    }
    std::vector<std::string> midi = studiorun::readLines(session.path("midi.log"));
    ASSERT_FALSE(midi.empty());
    EXPECT_EQ(midi.front().rfind("Test Synth\t", 0), 0u) << midi.front();
    EXPECT_TRUE(session.messageBoxes().empty());
}

TEST_F(WindowedModeRun, TheWindowOpenAtTheEndOpensAgainAtTheNextStart) {
    ASSERT_EQ(runWindowed({"--open", "Pianocorder Control"}).exitCode, 0);
    fs::remove_all(session.path("shots"));
    studiorun::StudioResult again = runWindowed({});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(fs::exists(session.path("shots/Pianocorder Control-1.png")));
}

TEST_F(WindowedModeRun, AnUnknownWindowNameIsReported) {
    studiorun::StudioResult run = runWindowed({"--open", "No Such Window"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("no window named \"No Such Window\" can be opened"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(session.path("shots/No Such Window-1.png")));
}

} // namespace
