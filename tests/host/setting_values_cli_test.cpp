// Values are checked where they are set: a value a setting cannot take is refused with exit
// status 2 and nothing of the run is stored; one already in the settings file is reported once and
// its default used.
#include "tests/endtoend/studio_run.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

class SettingValues : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio")) << "studio is not built";
        ASSERT_EQ(session.run({"--set", "MIDImin=7"}).exitCode, 0);
    }
    std::string settingsFile() { return studiorun::readText(session.path("profile/settings.txt")); }

    studiorun::StudioSession session;
};

TEST_F(SettingValues, ValuesOutsideWhatTheSettingTakesAreRefusedAndNothingIsStored) {
    struct Case {
        const char *assignment, *message;
    };
    for (const Case &c : std::vector<Case>{
             {"SongDelaySeconds=-1", "takes a whole number from 0 to 60"},
             {"SongDelaySeconds=100000", "takes a whole number from 0 to 60"},
             {"SongDelaySeconds=soon", "takes a whole number from 0 to 60"},
             {"Datarate=0", "from 3001 to 6000"},
             {"Datarate=-4500", "from 3001 to 6000"},
             {"Datarate=48000", "from 3001 to 6000"},
             {"Datarate=99999999999999999999", "takes a whole number"},
             {"DisplaySyncOffset=5001", "from 0 to 5000"},
             // With the piano's delay at its default of 1477 ms the rings hold 968 ms more.
             {"MIDISyncOffset=969", "takes at most 968"},
             {"MIDImax=128", "from 1 to 127"},
             {"EnableMIDIIn=2", "takes 0 or 1"},
             {"Output=speakers", "unknown output \"speakers\""},
         }) {
        std::string before = settingsFile();
        // A good change in the same run is not kept either: the run is one change.
        studiorun::StudioResult run = session.run({"-v", "--set", "MIDImin=9", "--set", c.assignment});
        EXPECT_EQ(run.exitCode, 2) << c.assignment << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.assignment;
        EXPECT_THAT(run.err, Not(HasSubstr("Set MIDImin"))) << c.assignment;
        EXPECT_EQ(settingsFile(), before) << c.assignment;
    }
}

TEST_F(SettingValues, TheEdgesOfEachRangeAreKept) {
    for (const char *assignment :
         {"Datarate=3001", "Datarate=6000", "SongDelaySeconds=0", "SongDelaySeconds= 60",
          "MIDISyncOffset=968", "DisplaySyncOffset=0", "Output=song.flac"}) {
        studiorun::StudioResult run = session.run({"--set", assignment});
        EXPECT_EQ(run.exitCode, 0) << assignment << "\n" << run.err;
        EXPECT_THAT(settingsFile(), HasSubstr(assignment));
    }
}

TEST_F(SettingValues, ABadValueInTheFileIsReportedOnceAndItsDefaultUsed) {
    std::ofstream(session.path("profile/settings.txt"))
        << "[settings]\nDatarate=48000\nSongDelaySeconds=-30\nMIDImin=7\n[private]\n";
    studiorun::StudioResult first = session.run({"--settings"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.err, HasSubstr("unusable value (the setting \"Datarate\" takes"));
    EXPECT_THAT(first.err, HasSubstr("unusable value (the setting \"SongDelaySeconds\" takes"));
    EXPECT_THAT(first.out, HasSubstr("Datarate (int, studio.configgroup.int) = 4500"));
    EXPECT_THAT(first.out, HasSubstr("MIDImin (int, studio.configgroup.int) = 7")) << "good values stay";
    studiorun::StudioResult second = session.run({"--settings"});
    EXPECT_THAT(second.err, Not(HasSubstr("unusable value")));
    EXPECT_THAT(settingsFile(), HasSubstr("MIDImin=7"));
}

} // namespace
