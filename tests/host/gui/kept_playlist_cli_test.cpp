// The window's playlist between runs, as a user meets it: the songs of the last run come back,
// not playing, when studio starts without songs; a list file on the command line plays its songs.
#include "tests/endtoend/studio_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class KeptPlaylistCli : public testing::Test {
  protected:
    KeptPlaylistCli() {
        session.env("QT_QPA_PLATFORM", "offscreen");
        session.env("STUDIO_MIDI_OUTS", "Test Synth");
    }
    // One second of the song, in a window that ends with it.
    studiorun::StudioResult playBriefly(const std::string &input) {
        session.env("STUDIO_MIDI_LOG", session.path("played.log"));
        return session.run(
            {"--gui", "-o", "null", "--midi-out", "Test Synth", "--quit-after-song", "--end", "1", input},
            60);
    }
    std::vector<std::string> keptSongs() {
        std::vector<std::string> songs;
        for (const std::string &line :
             studiorun::readLines((session.folder() / "profile" / "playlist.m3u8").string()))
            if (!line.empty() && line[0] != '#')
                songs.push_back(line);
        return songs;
    }

    studiorun::StudioSession session;
    std::string song = studiorun::examplesFolder() + "/minuet.mid";
};

TEST_F(KeptPlaylistCli, TheLastRunsSongsComeBackWithoutPlaying) {
    studiorun::StudioResult first = playBriefly(song);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(keptSongs(), std::vector<std::string>{song});

    // Without songs the window ends after its snapshot; had it played, the MIDI log would say so.
    session.env("STUDIO_MIDI_LOG", session.path("second.log"));
    studiorun::StudioResult second = session.run({"--gui", "-o", "null", "--quit-after-song", "--snapshot",
                                                  session.path("shots"), "--snapshot-at", "1"},
                                                 60);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(keptSongs(), std::vector<std::string>{song}) << "the window's playlist was not the kept one";
    EXPECT_TRUE(studiorun::readLines(session.path("second.log")).empty()) << "the kept playlist played";
}

TEST_F(KeptPlaylistCli, AListOnTheCommandLinePlaysItsSongs) {
    fs::create_directories(session.path("lists/songs"));
    fs::copy_file(song, session.path("lists/songs/first song.mid"));
    std::ofstream(session.path("lists/my list.m3u")) << "#EXTM3U\n#EXTINF:50,Minuet\nsongs/first song.mid\n";
    studiorun::StudioResult run = playBriefly(session.path("lists/my list.m3u"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(studiorun::readLines(session.path("played.log")).empty());
    EXPECT_EQ(keptSongs(), std::vector<std::string>{session.path("lists/songs/first song.mid")});
}

} // namespace
