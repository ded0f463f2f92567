// studio runs sharing one profile keep each other's settings changes; --set reports what it could
// not keep, and a listing never writes the profile.
#include "tests/endtoend/studio_run.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// The value of NAME in the [settings] section of the profile's file ("" when absent).
std::string storedSetting(const fs::path &profile, const std::string &name) {
    for (const std::string &line : studiorun::readLines((profile / "settings.txt").string()))
        if (line.rfind(name + "=", 0) == 0)
            return line.substr(name.size() + 1);
    return {};
}

class SharedProfile : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio")) << "studio is not built";
        profile = first.folder() / "shared-profile";
        fs::create_directories(profile);
        for (studiorun::StudioSession *session : {&first, &second})
            session->env("STUDIO_PROFILE", profile.string());
    }

    studiorun::StudioSession first, second;
    fs::path profile;
};

TEST_F(SharedProfile, TwoProgramsChangingDifferentSettingsAtOnceKeepEveryChange) {
    for (int round = 0; round < 20; round++) {
        std::string rate = std::to_string(4000 + round), lowest = std::to_string(10 + round);
        studiorun::StudioResult one, two;
        std::thread other([&] { two = second.run({"--set", "MIDImin=" + lowest}); });
        one = first.run({"--set", "Datarate=" + rate});
        other.join();
        ASSERT_EQ(one.exitCode, 0) << one.err;
        ASSERT_EQ(two.exitCode, 0) << two.err;
        EXPECT_EQ(storedSetting(profile, "Datarate"), rate) << "round " << round;
        EXPECT_EQ(storedSetting(profile, "MIDImin"), lowest) << "round " << round;
    }
}

TEST_F(SharedProfile, AChangeMadeWhileAPlayerRunsOutlivesThePlayersEnd) {
    // A standard MIDI file of one note, 1.5 s long; the player adds its pause after the song.
    std::string song = first.path("note.mid");
    const unsigned char bytes[] = {'M', 'T', 'h',  'd',  0,    0,   0,  6,    0,    0,    0,    1,
                                   0,   96,  'M',  'T',  'r',  'k', 0,  0,    0,    13,   0x00, 0x90,
                                   60,  64,  0x82, 0x20, 0x80, 60,  64, 0x00, 0xFF, 0x2F, 0x00};
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char *>(bytes), sizeof bytes);
    ASSERT_EQ(first.run({"--set", "MIDImin=5"}).exitCode, 0);
    studiorun::StudioResult player;
    std::thread playing([&] { player = first.run({"-v", "--realtime", "-o", "null", song}); });
    // Once the player has begun the song it has read the settings; then another run changes one.
    std::string playerLog = first.path("stderr.txt");
    for (int wait = 0; wait < 2000 && studiorun::readText(playerLog).find("Playing") == std::string::npos;
         wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    studiorun::StudioResult set = second.run({"--set", "MIDImin=42"});
    playing.join();
    ASSERT_EQ(set.exitCode, 0) << set.err;
    ASSERT_EQ(player.exitCode, 0) << player.err;
    EXPECT_THAT(player.err, HasSubstr("Playing")) << "the player did not play the song";
    EXPECT_EQ(storedSetting(profile, "MIDImin"), "42");
}

TEST_F(SharedProfile, SetIntoAProfileThatCannotBeWrittenFailsAndSaysWhy) {
    // Even root cannot create files in /proc.
    first.env("STUDIO_PROFILE", "/proc/self");
    studiorun::StudioResult run = first.run({"-v", "--set", "MIDImin=42"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("the settings were not changed"));
    EXPECT_THAT(run.err, Not(HasSubstr("Set MIDImin")));
    // Settings the user did not change are not named.
    EXPECT_THAT(run.err, Not(HasSubstr("settings cannot be kept")));
}

TEST_F(SharedProfile, APlayerOnAProfileThatCannotBeWrittenSaysSoOnce) {
    first.env("STUDIO_PROFILE", "/proc/self");
    studiorun::StudioResult run =
        first.run({"-o", first.path("out.wav"), studiorun::examplesFolder() + "/minuet.mid"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    size_t said = run.err.find("settings cannot be kept");
    ASSERT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("settings cannot be kept", said + 1), std::string::npos) << run.err;
}

TEST_F(SharedProfile, AListingNeverWritesTheProfile) {
    studiorun::StudioResult run = first.run({"--settings"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Datarate"));
    EXPECT_TRUE(fs::is_empty(profile)) << "the listing wrote into the profile";
}

} // namespace
