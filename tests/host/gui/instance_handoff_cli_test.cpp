// A second studio started with songs while the windowed mode runs hands them to it and ends; the
// open window plays them.
#include "tests/endtoend/studio_run.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "tests/support/song_bytes.h"

namespace {

namespace fs = std::filesystem;

// A two-second Pianocorder song whose frames strike keys, so its MIDI output shows it played.
std::string writeShortSong(const std::string &path) {
    support::Bytes frames;
    for (int frame = 0; frame < 70; frame++) {
        support::Bytes bytes(16, 0);
        if (frame % 10 == 0)
            bytes[2] = 0x10;
        frames.insert(frames.end(), bytes.begin(), bytes.end());
    }
    support::Bytes file = support::pianocorderFile(frames, 70);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), file.size());
    return path;
}

TEST(InstanceHandoff, SongsOfASecondStudioPlayInTheOpenWindow) {
    ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio"));
    studiorun::StudioSession session;
    session.env("QT_QPA_PLATFORM", "offscreen");
    session.env("STUDIO_MIDI_OUTS", "Test Synth");
    session.env("STUDIO_MIDI_LOG", session.path("midi.log"));
    std::string song = writeShortSong(session.path("short.pc"));
    // The window waits (at most a minute) for songs and ends once they were played.
    studiorun::StudioResult first;
    std::thread window([&] {
        first = session.run({"--gui", "-o", "null", "--midi-out", "Test Synth", "--quit-after-song",
                             "--snapshot", session.path("shots"), "--snapshot-at", "60"},
                            90);
    });
    fs::path socket = session.folder() / "profile" / "studio.socket";
    for (int i = 0; i < 300 && !fs::exists(socket); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(socket)) << "the window does not listen";
    studiorun::StudioResult second = session.run({song}, 30);
    window.join();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("The songs went to the open studio window."), std::string::npos) << second.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(studiorun::readLines(session.path("midi.log")).empty());
    // The window ended with the song, long before its snapshot time.
    EXPECT_FALSE(fs::exists(session.path("shots/studio-60.png")));
}

// A second `studio --gui` brings the open window to the front instead of opening a second player,
// and leaves the open window's socket to it: a later `studio SONG` still goes to the window.
TEST(InstanceHandoff, ASecondWindowedStartLeavesTheOpenWindowInCharge) {
    studiorun::StudioSession session;
    session.env("QT_QPA_PLATFORM", "offscreen");
    session.env("STUDIO_MIDI_OUTS", "Test Synth");
    session.env("STUDIO_MIDI_LOG", session.path("midi.log"));
    std::string song = writeShortSong(session.path("short.pc"));
    studiorun::StudioResult first;
    std::thread window([&] {
        first = session.run({"--gui", "-o", "null", "--midi-out", "Test Synth", "--quit-after-song",
                             "--snapshot", session.path("shots"), "--snapshot-at", "60"},
                            90);
    });
    fs::path socket = session.folder() / "profile" / "studio.socket";
    for (int i = 0; i < 300 && !fs::exists(socket); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(socket)) << "the window does not listen";
    studiorun::StudioResult second = session.run({"--gui"}, 20);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("The open studio window was brought to the front."), std::string::npos)
        << second.err;
    EXPECT_TRUE(fs::exists(socket)) << "the second start took the window's socket away";
    studiorun::StudioResult third = session.run({song}, 30);
    window.join();
    EXPECT_NE(third.err.find("The songs went to the open studio window."), std::string::npos) << third.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(studiorun::readLines(session.path("midi.log")).empty());
}

} // namespace
