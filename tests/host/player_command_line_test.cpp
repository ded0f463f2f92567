// The player's options: one-run values with their settings, value ranges, short-option
// conventions, times, and one-run values that never reach the settings file.
#include "host/cli/command_line.h"
#include "host/store/settings_store.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Pair = std::pair<std::string, std::string>;

// Options are turned into setting pairs by the parser itself, so no store or settings file is
// needed here. The transposition is written with = and the other values as separate arguments, so
// both forms are covered.
TEST(PlayerOptions, OneRunOptionsBecomeSettingValues) {
    ParseResult parsed = parseOptions({"--tempo", "150", "--transpose=-3", "--volume", "32", "--midi-out",
                                       "Synth", "--midi-in", "Keys", "--gap", "7", "--half-speed",
                                       "--interface", "--rate", "96000", "a.pc"});
    ASSERT_EQ(parsed.error, "");
    // ElementsAre compares order as well as content, so the pairs must come in command-line order.
    // Nine options give ten pairs, because --midi-in also switches EnableMIDIIn on. The gap is
    // stored two seconds shorter than typed: 7 becomes SongDelaySeconds 5.
    EXPECT_THAT(parsed.options.runSettings,
                ElementsAre(Pair{"TempoPercent", "150"}, Pair{"TransposeOffset", "-3"},
                            Pair{"VolumeOffset", "32"}, Pair{"MIDIOutDevName", "Synth"},
                            Pair{"MIDIInDevName", "Keys"}, Pair{"EnableMIDIIn", "1"},
                            Pair{"SongDelaySeconds", "5"}, Pair{"HalfSpeed", "1"}, Pair{"UseHW", "1"},
                            Pair{"OutputSampleRate", "96000"}));
    EXPECT_TRUE(parsed.options.settings.empty()) << "one-run values are not --set values";

    // An empty device name is a value of its own and must appear in the list. If the pair were
    // left out, a name in the settings file would still apply.
    EXPECT_THAT(parseOptions({"--no-midi", "a.pc"}).options.runSettings,
                ElementsAre(Pair{"MIDIOutDevName", ""}));
    // --cd sets the rate without --rate, both in sampleRate and as a run setting. The upper-case
    // extension checks that .WAV is accepted like .wav.
    ParseResult cd = parseOptions({"--cd", "-o", "disc.WAV", "a.pc", "b.pc"});
    ASSERT_EQ(cd.error, "");
    EXPECT_EQ(cd.options.sampleRate, 44100);
    EXPECT_THAT(cd.options.runSettings, ElementsAre(Pair{"OutputSampleRate", "44100"}));
}

TEST(PlayerOptions, RangesAreCheckedAtTheirEnds) {
    struct Case {
        const char *option;
        const char *value;
        bool valid;
    };
    // Most limits are tried with the last accepted value and its neighbour, such as 200 and 201
    // for the tempo. "1e2" and " 100" would be in range as numbers but are refused for their form.
    // In times, 60 is no valid seconds field after a colon, and that field needs two digits.
    for (const Case &c : std::vector<Case>{
             {"--tempo", "10", true},       {"--tempo", "9", false},       {"--tempo", "200", true},
             {"--tempo", "201", false},     {"--tempo", "1e2", false},     {"--tempo", " 100", false},
             {"--transpose", "-12", true},  {"--transpose", "-13", false}, {"--transpose", "12", true},
             {"--transpose", "+13", false}, {"--volume", "-32", true},     {"--volume", "33", false},
             {"--gap", "2", true},          {"--gap", "1", false},         {"--gap", "3600", true},
             {"--gap", "3601", false},      {"--rate", "44100", true},     {"--rate", "44101", false},
             {"--start", "59.5", true},     {"--start", "1:60", false},    {"--end", "1:02:03.250", true},
             {"--end", "1:2", false}}) {
        // Values such as "-12" are passed as separate arguments, so the parser must take what
        // follows --transpose as its value even when it looks like an option.
        std::string error = parseOptions({c.option, c.value, "a.pc"}).error;
        EXPECT_EQ(error.empty(), c.valid) << c.option << " " << c.value << ": " << error;
        if (!c.valid) {
            // The message must name the option at fault, so a case that fails for another reason,
            // such as a missing file, does not pass.
            EXPECT_THAT(error, HasSubstr(std::string(c.option) + " takes")) << c.value;
        }
    }
}

TEST(PlayerOptions, ShortOptionsCombineAndTakeAttachedValues) {
    // In a cluster, -v is a flag and -o takes the rest of the argument, so "-vonull" reads as -v
    // -o null.
    ParseResult parsed = parseOptions({"-vonull", "a.pc"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_EQ(parsed.options.output, "null");
    // With nothing left in the cluster after o, the next argument becomes the value.
    EXPECT_EQ(parseOptions({"-vo", "out.wav", "a.pc"}).options.output, "out.wav");
    EXPECT_EQ(parseOptions({"-qh"}).options.command, Command::help);
    EXPECT_THAT(parseOptions({"-qv", "a.pc"}).error, HasSubstr("-q and -v cannot be combined"));
    EXPECT_THAT(parseOptions({"-qz", "a.pc"}).error, HasSubstr("unknown option -z"));
    // Both the value and the input file are absent here; the missing value is the error that must
    // be reported.
    EXPECT_THAT(parseOptions({"-qo"}).error, HasSubstr("option -o needs a value"));
    EXPECT_THAT(parseOptions({"--half-speed=1", "a.pc"}).error, HasSubstr("takes no value"));
    // "-" alone is standard output as a value and a file name as an argument.
    EXPECT_EQ(parseOptions({"-o", "-", "a.pc"}).options.output, "-");
    EXPECT_THAT(parseOptions({"-"}).options.inputs, ElementsAre("-"));
}

TEST(PlayerOptions, TimesAreReadInEveryForm) {
    struct Case {
        const char *text;
        long ms;
    };
    // The value -1 marks text that is no time, which no accepted time can equal. "1:15" is 60 + 15
    // seconds, so 75000 ms. Refused are a one-digit field after a colon, a fourth field, empty
    // text, a point without digits, a sign and a fourth decimal.
    for (const Case &c : std::vector<Case>{{"0", 0},
                                           {"75", 75000},
                                           {"1:15", 75000},
                                           {"0:01:15.5", 75500},
                                           {"2:00:00", 7200000},
                                           {"1.25", 1250},
                                           {"1:5", -1},
                                           {"1:2:3:4", -1},
                                           {"", -1},
                                           {"1.", -1},
                                           {"-1", -1},
                                           {"1:00.1234", -1}})
        EXPECT_EQ(parseTime(c.text), c.ms) << c.text;
}

TEST(PlayerOptions, OutputKindsAndFormatsMustAgree) {
    // The trailing slash makes the output a folder, which flac requires; the x.flac case below is
    // refused because it names a file.
    EXPECT_TRUE(parseOptions({"-o", "tape/", "--format", "flac", "a.pc"}).options.flac);
    // --format serves two purposes: with --info it selects the listing's form instead of the audio
    // format.
    EXPECT_EQ(parseOptions({"--info", "--format", "json", "a.pc"}).options.infoFormat, InfoFormat::json);
    EXPECT_THAT(parseOptions({"--format", "flac", "-o", "x.flac", "a.pc"}).error, HasSubstr("output folder"));
    EXPECT_THAT(parseOptions({"--cd", "-o", "tape/", "a.pc"}).error, HasSubstr("--cd needs -o FILE.wav"));
    // An explicit rate that contradicts --cd is an error, not silently replaced by 44100.
    EXPECT_THAT(parseOptions({"--cd", "--rate", "96000", "-o", "x.wav", "a.pc"}).error,
                HasSubstr("--cd writes 44100 Hz"));
    EXPECT_THAT(parseOptions({"--list-ports", "a.pc"}).error, HasSubstr("--list-ports takes no files"));
    EXPECT_THAT(parseOptions({"--list-ports", "--info", "a.pc"}).error, HasSubstr("cannot be combined"));
}

TEST(PlayerOptions, HelpFitsEightyColumns) {
    std::stringstream help(usageText());
    // The size is counted in bytes, and 79 is the most a line may have.
    for (std::string line; std::getline(help, line);)
        EXPECT_LT(line.size(), 80u) << line;
}

class RunValues : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/run-values-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Reads the file anew on each call, so the checks see what is on disk and not what the store
    // holds in memory. A file that does not exist gives empty text.
    std::string fileText() const {
        std::ifstream file(folder + "/settings.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string folder;
};

// A one-run value is read in place of the stored one, and storing that setting during the run
// (as a component does at shutdown) changes the run value only.
TEST_F(RunValues, AreReadFirstAndNeverWritten) {
    SettingsStore store(folder + "/settings.txt");
    // Stored before the override exists, so 90 reaches the file and can be told apart from the run
    // values 150 and 160.
    ASSERT_TRUE(store.set(SettingsSection::settings, "TempoPercent", "90"));
    store.runOverrides().put(SettingsSection::settings, "TempoPercent", "150");
    EXPECT_EQ(store.get(SettingsSection::settings, "TempoPercent"), "150");
    // An override belongs to one section: the same name in another section stays unset.
    EXPECT_EQ(store.get(SettingsSection::privateConfiguration, "TempoPercent"), std::nullopt);

    ASSERT_TRUE(store.set(SettingsSection::settings, "TempoPercent", "160"));
    // VolumeOffset has no run value, so this set goes to the file although an override for another
    // setting is active.
    ASSERT_TRUE(store.set(SettingsSection::settings, "VolumeOffset", "4"));
    EXPECT_EQ(store.get(SettingsSection::settings, "TempoPercent"), "160");
    EXPECT_THAT(fileText(), HasSubstr("TempoPercent=90\n"));
    EXPECT_THAT(fileText(), HasSubstr("VolumeOffset=4\n"));

    // Taken away, the stored value shows through and can be changed.
    EXPECT_EQ(store.runOverrides().take(SettingsSection::settings, "TempoPercent"), "160");
    EXPECT_EQ(store.get(SettingsSection::settings, "TempoPercent"), "90");
    // The first take removed the override, so a second one finds nothing.
    EXPECT_EQ(store.runOverrides().take(SettingsSection::settings, "TempoPercent"), std::nullopt);
}

} // namespace
} // namespace host
