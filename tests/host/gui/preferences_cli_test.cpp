// studio --gui --preferences as a user runs it, on Qt's offscreen platform: the preferences
// window opens at start and --snapshot writes it beside the main window.
#include "tests/endtoend/studio_run.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/surface/surface.h"

namespace {

TEST(PreferencesRun, TheWindowOpensAtStartAndIsWrittenAsAPicture) {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(studiorun::binFolder()) / "studio"));
    studiorun::StudioSession session;
    session.env("QT_QPA_PLATFORM", "offscreen");
    studiorun::StudioResult run =
        session.run({"--gui", "--preferences", "-o", "null", "--snapshot", session.path("shots"),
                     "--snapshot-at", "0.5", "--quit-after-song"},
                    60);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    platform::Surface preferences = platform::Surface::loadPng(session.path("shots/preferences-0.5.png"));
    ASSERT_FALSE(preferences.isNull()) << run.err;
    EXPECT_GE(preferences.width(), 600);
    EXPECT_GE(preferences.height(), 400);
    EXPECT_FALSE(platform::Surface::loadPng(session.path("shots/studio-0.5.png")).isNull());
    EXPECT_TRUE(session.messageBoxes().empty());
}

} // namespace
