// The kernel driving the test component: lifecycle, every group of host messages, playback to
// sound files with seeking and buttons, song information, settings and song data across runs.
#include "tests/host/host_fixture.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// Puts the profile in front of the test's own arguments. Runs that share a HostFolder therefore
// share a profile, which the tests with two runs build on.
std::vector<std::string> withProfile(const HostFolder &folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--profile", folder.profile.string()});
    return arguments;
}

TEST(KernelLifecycle, DrivesTheComponentThroughEveryStepInOrder) {
    HostFolder folder;
    RunResult run = runKernel(folder.data, withProfile(folder, {"--settings"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> steps;
    // Reads the raw lines instead of calling logged twice, because the order between events and
    // notifications is what counts here.
    for (const std::string &line : folder.loggedKeys())
        if (line.rfind("event=", 0) == 0 || line.rfind("notify=", 0) == 0)
            steps.push_back(line);
    // The match is exact: a missing, extra or swapped message fails the test.
    EXPECT_THAT(steps, ElementsAre("event=200", "event=400", "notify=58115", "notify=58117", "event=410"));
    // The component's item, its attributes and the host's own items are all listed.
    EXPECT_THAT(run.out, HasSubstr("Host test component {1D2E3F40-5A6B-4C7D-8E9F-A0B1C2D3E4F5}"));
    // A listed setting shows its name, then its type and group in brackets, then its value, here
    // the default because the profile is new.
    EXPECT_THAT(run.out, HasSubstr("TestToneVolume (int, studio.configgroup.int) = 50"));
    EXPECT_THAT(run.out, HasSubstr("TestGreeting (str, studio.configgroup.string) = hello"));
    EXPECT_THAT(run.out, HasSubstr("Playlist {45F3F7C1-A6F3-4EE6-A15E-125E92FC3F8D}"));
    EXPECT_THAT(run.out, HasSubstr("Output (str, studio.configgroup.string) = DirectSound"));
    EXPECT_THAT(run.out, HasSubstr("Fade on seek enabled (bool"));
}

TEST(KernelLifecycle, SkipsLibrariesThatAreNoComponentsAndRunsTheOthers) {
    HostFolder folder;
    // Plain text under the component extension, so it cannot be loaded as a library at all. Both
    // bad names sort before hosttest.zoc, so a load in name order meets them first.
    std::ofstream(folder.data / "zocs" / "aaa-broken.zoc") << "not a library";
    // This one is a separate component whose version is refused, a different path from the broken
    // file above.
    fs::copy_file(HOST_OLD_COMPONENT, folder.data / "zocs" / "bbb-old.zoc");
    RunResult run = runKernel(folder.data, withProfile(folder, {"--settings"}));
    // Skipped libraries are reported on the error output but do not turn the exit code into a
    // failure.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("aaa-broken.zoc"));
    EXPECT_THAT(run.err, HasSubstr("bbb-old.zoc: it is built for component version 6"));
    // logged keeps only the event lines, so the two notifications of the lifecycle test do not
    // appear between 400 and 410.
    EXPECT_THAT(folder.logged("event"), ElementsAre("200", "400", "410"));
}

TEST(KernelHostApi, AnswersEveryGroupOfHostMessages) {
    HostFolder folder;
    // The line ends in both characters, yet the probe's file_read is expected as "5:first": five
    // characters with the line end cut off.
    std::ofstream(folder.work / "lines.txt") << "first\r\nsecond\r\n";
    // Must come after the HostFolder, whose constructor clears this variable.
    setenv("STUDIO_TEST_PROBE", "1", 1);
    // A listing never writes the profile; a --set run writes what the probe stored with it.
    RunResult run = runKernel(folder.data, withProfile(folder, {"--set", "Repeat=0"}));
    // Cleared before the first assertion, since a failed ASSERT leaves the test at once and would
    // keep the probe switched on.
    unsetenv("STUDIO_TEST_PROBE");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Checked before the table, so a probe that stopped halfway shows up as one failure instead of
    // many missing keys.
    ASSERT_THAT(folder.logged("probe"), ElementsAre("done"));
    // Some answers hang together: 11 is the length of "stored text", which the settings file must
    // hold further down, and "6:stored" is its first six characters. The two file_remove answers
    // differ because the second finds nothing left to remove.
    const std::map<std::string, std::string> expected = {
        {"cadm_factory", "found"},
        {"cadm_second", "missing"},
        {"token_valid", "1"},
        {"token_valid_after_free", "0"},
        {"status", "0"},
        {"filter", "Sine files (*.sine)|*.sine"},
        {"volume", "128"},
        {"release", "1"},
        {"release_unknown", "0"},
        {"playlists", "1"},
        {"no_such_guid", "null"},
        {"utf16_supported", "1"},
        {"unknown_encoding", "0"},
        {"utf16_size", "8"},
        {"utf16", "E9007400E900"},
        {"playlist_item", "Playlist"},
        {"shuffle", "0"},
        {"set_enqueue", "1"},
        {"set_missing", "-1"},
        {"output", "DirectSound"},
        {"setting_length", "11"},
        {"unset_length", "-1"},
        {"read_cut", "6:stored"},
        {"read_default", "8:fallback"},
        {"private", "/tmp/probe"},
        {"private_apart", "none"},
        {"xml_bad", "0"},
        {"xml_missing", "0"},
        {"meta_found", "1:87"},
        {"meta_missing", "0"},
        {"malloc", "block"},
        {"translate_same", "yes"},
        {"file_read", "5:first"},
        {"file_close", "0"},
        {"file_open_missing", "null"},
        {"file_move", "1"},
        {"file_remove", "1"},
        {"file_remove_again", "0"},
        {"main_window", "object"},
        {"box", "8"},
        {"box_confirm", "2"}, // unanswered, a confirmation takes its default, Cancel
        {"box_error", "1"},
        {"modal", "11"},
        {"window_entry", "handle"},
        {"window_at_point", "0"},
        {"tooltip", "0"},
    };
    // Each key must have been logged exactly once with this value; the key is added to the message
    // because the failing line is the same for all of them.
    for (const auto &[key, value] : expected)
        EXPECT_THAT(folder.logged(key), ElementsAre(value)) << key;
    // Here one key is logged several times, and the order of the items counts as well.
    EXPECT_THAT(folder.logged("host_item"),
                ElementsAre("Fading", "Crossfading", "Crossfade timing", "Tooltips"));
    EXPECT_NE(folder.logged("xml_good"), std::vector<std::string>{"0"});
    // These two messages belong to the xml_bad and xml_missing answers: a file that cannot be used
    // gives 0 and is also named on the error output.
    EXPECT_THAT(run.err, HasSubstr("bad.xml is not valid XML"));
    EXPECT_THAT(run.err, HasSubstr("none.xml does not exist"));
    // The log has one line for each box, with the caption and text parted by a tab. The doubled
    // backslashes stand for a line break written out as visible characters, so a text of two lines
    // still takes one line of the log.
    EXPECT_EQ(folder.messageBoxes(),
              "Probe caption\tProbe text\\r\\nsecond line\nConfirm\tGo ahead?\nError\tIt failed.\n");
    // The probe moves a file and then removes it, so nothing may remain under the new name.
    EXPECT_FALSE(fs::exists(folder.work / "moved.txt"));
    // What the probe stored is in the profile's settings file.
    std::string settings = readText(folder.profile / "settings.txt");
    EXPECT_THAT(settings, HasSubstr("ProbeText=stored text"));
    EXPECT_THAT(settings, HasSubstr("Enqueue as default action=1"));
}

TEST(KernelPlayback, RendersASongToWavAsTheConverterDelivers) {
    HostFolder folder;
    // No sample rate, channel count or sample width is given, so the format checked below is the
    // test converter's default.
    std::string song = folder.writeSong("tone.sine", {{"title", "Tone"},
                                                      {"composer", "Someone"},
                                                      {"length_ms", "500"},
                                                      {"frequency", "441"},
                                                      {"block_frames", "960"}});
    std::string output = (folder.work / "out.wav").string();
    RunResult run = runKernel(folder.data, withProfile(folder, {"-q", "-o", output, song}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile sound;
    ASSERT_TRUE(readSoundFile(output, sound));
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 500 ms at 48000 frames a second, which is 25 blocks of 960 frames.
    ASSERT_EQ(sound.frames, 24000);
    // Takes the first frames, some in the middle and the very last. The index picks the second
    // channel of the interleaved pairs, so frame 999 is sample 1999. The tolerance is one step of
    // a 16-bit sample.
    for (long frame : {0L, 1L, 999L, 12345L, 23999L})
        EXPECT_NEAR(sound.samples[static_cast<size_t>(frame * 2 + 1)], expectedSine(441, 48000, frame),
                    1 << 16)
            << frame;
    // The track info answered from what getInfos set; the converter got the core token.
    EXPECT_THAT(folder.logged("title_seen"), ElementsAre("Tone"));
    EXPECT_THAT(folder.logged("composer_seen"), ElementsAre("Someone"));
    EXPECT_THAT(folder.logged("core_token"), ElementsAre("0"));
}

TEST(KernelPlayback, TheCoreVolumeOfOneRunScalesTheNextRunsAudio) {
    HostFolder folder;
    // The probe sets the core's volume to 128 of 255.
    setenv("STUDIO_TEST_PROBE", "1", 1);
    // This run plays nothing. It only stores the volume in the profile, which the second run
    // reads.
    RunResult probe = runKernel(folder.data, withProfile(folder, {"--set", "Repeat=0"}));
    unsetenv("STUDIO_TEST_PROBE");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::string song = folder.writeSong("soft.sine", {{"length_ms", "100"}, {"frequency", "441"}});
    std::string output = (folder.work / "soft.wav").string();
    RunResult run = runKernel(folder.data, withProfile(folder, {"-q", "-o", output, song}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile sound;
    ASSERT_TRUE(readSoundFile(output, sound));
    // 100 ms at 48000 frames a second.
    ASSERT_EQ(sound.frames, 4800);
    // Frame 27 lies almost on the first peak (27 * 441 / 48000 is 0.248 of a cycle). There about
    // 1074 million must have become about 539 million, far outside the tolerance of two 16-bit
    // steps if the volume were not applied.
    for (long frame : {27L, 1234L, 4000L})
        EXPECT_NEAR(sound.samples[static_cast<size_t>(frame * 2)],
                    static_cast<double>(expectedSine(441, 48000, frame)) * 128 / 255, 1 << 17)
            << frame;
}

// A converter that takes the core's volume scales its samples itself: the host leaves them alone.
TEST(KernelPlayback, AConverterThatTakesTheVolumeIsNotScaledAgain) {
    HostFolder folder;
    setenv("STUDIO_TEST_PROBE", "1", 1); // the core's volume becomes 128 of 255
    // As in the test before, the volume reaches the playing run only through the shared profile.
    RunResult probe = runKernel(folder.data, withProfile(folder, {"--set", "Repeat=0"}));
    unsetenv("STUDIO_TEST_PROBE");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::string song =
        folder.writeSong("own.sine", {{"length_ms", "100"}, {"frequency", "441"}, {"takes_volume", "1"}});
    std::string output = (folder.work / "own.wav").string();
    RunResult run = runKernel(folder.data, withProfile(folder, {"-q", "-o", output, song}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Shows that the converter was really given the volume; without this the samples below could
    // also pass because no volume was set.
    EXPECT_THAT(folder.logged("volume_taken"), ElementsAre("128"));
    SoundFile sound;
    ASSERT_TRUE(readSoundFile(output, sound));
    ASSERT_EQ(sound.frames, 4800);
    // The samples are expected at their unscaled height, so scaling by the host would show as
    // roughly half the value near the peak at frame 27.
    for (long frame : {27L, 1234L, 4000L})
        EXPECT_NEAR(sound.samples[static_cast<size_t>(frame * 2)], expectedSine(441, 48000, frame), 1 << 17)
            << frame;
}

TEST(KernelPlayback, OutputFollowsEachSongsBlockFormat) {
    struct Case {
        const char *bps, *nch, *srate, *file;
        int expectedFormat;
    };
    // The cases differ in width, channels and rate, and the file's extension chooses between WAV
    // and FLAC.
    for (const Case &c : {Case{"8", "1", "22050", "mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
                          Case{"24", "2", "44100", "deep.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                          Case{"32", "1", "8000", "wide.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32}}) {
        // A fresh folder for each case, so no profile or log is carried from one format to the
        // next.
        HostFolder folder;
        std::string song = folder.writeSong(
            "tone.sine",
            {{"bps", c.bps}, {"nch", c.nch}, {"srate", c.srate}, {"length_ms", "200"}, {"frequency", "300"}});
        std::string output = (folder.work / c.file).string();
        RunResult run = runKernel(folder.data, withProfile(folder, {"-q", "-o", output, song}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        SoundFile sound;
        ASSERT_TRUE(readSoundFile(output, sound)) << c.file;
        int rate = std::atoi(c.srate);
        EXPECT_EQ(sound.sampleRate, rate) << c.file;
        EXPECT_EQ(sound.channels, std::atoi(c.nch)) << c.file;
        EXPECT_EQ(sound.format, c.expectedFormat) << c.file;
        // 200 ms is a fifth of a second: 4410, 8820 and 1600 frames for the three rates.
        EXPECT_EQ(sound.frames, rate / 5) << c.file;
        // Frame 7 of the first channel, at index 7 in mono and 14 in stereo. The tolerance is two
        // steps of an 8-bit sample, the coarsest of the three formats, and it is used for the
        // finer ones too.
        EXPECT_NEAR(sound.samples[static_cast<size_t>(7 * sound.channels)], expectedSine(300, rate, 7),
                    1 << 25)
            << c.file;
    }
}

TEST(KernelPlayback, SeekFromTheCoreReachesTheConverterAsEvent900) {
    HostFolder folder;
    // At 100 ms the converter asks the core to seek to 900 ms of a 1000 ms song.
    std::string song = folder.writeSong(
        "seek.sine",
        {{"length_ms", "1000"}, {"block_frames", "480"}, {"seek_at_ms", "100"}, {"seek_to_ms", "900"}});
    std::string output = (folder.work / "seek.wav").string();
    RunResult run = runKernel(folder.data, withProfile(folder, {"-q", "-o", output, song}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The converter logs the target in milliseconds, and exactly one entry means that the request
    // was carried out once.
    EXPECT_THAT(folder.logged("seek"), ElementsAre("900"));
    EXPECT_THAT(folder.logged("seek_answer"), ElementsAre("1"));
    SoundFile sound;
    // Blocks of 480 frames last 10 ms, so the seek is asked for after ten of them and 10080 frames
    // are written in place of the song's 48000.
    ASSERT_TRUE(readSoundFile(output, sound));
    // 100 ms before the seek, the block of the call that asked for it (a seek is carried out at the
    // start of the next call), and the last 100 ms.
    EXPECT_EQ(sound.frames, 4800 + 480 + 4800);
}

TEST(KernelPlayback, PlaysFoldersInNameOrderAndObeysTheNextButton) {
    HostFolder folder;
    // Written before a.sine, so playing in the order of creation would give a different result
    // from playing by name.
    folder.writeSong("set/b.sine", {{"length_ms", "100"}});
    // The first song presses "next" after 50 ms; the rest of it is not played.
    std::string first = folder.writeSong(
        "set/a.sine",
        {{"length_ms", "1000"}, {"block_frames", "480"}, {"button_at_ms", "50"}, {"button", "4"}});
    // A file that nothing plays is passed over without an error when it is found in a folder;
    // named directly, as in the next test, it makes the exit code 1.
    std::ofstream(folder.work / "set" / "notes.txt") << "not a song";
    std::string output = (folder.work / "set.wav").string();
    RunResult run =
        runKernel(folder.data, withProfile(folder, {"-q", "-o", output, (folder.work / "set").string()}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(folder.logged("status"), ElementsAre("1"));
    // Only a.sine logs its play string, a path with "file:" in front, so this also shows which
    // song came first.
    EXPECT_THAT(folder.logged("playstring"), ElementsAre("file:" + first));
    SoundFile sound;
    // The sum is 7680 frames; without the button a.sine alone would give 48000.
    ASSERT_TRUE(readSoundFile(output, sound));
    // 50 ms of a.sine (the block in which the button was pressed is still played) and all of b.sine.
    EXPECT_EQ(sound.frames, 2400 + 480 + 4800);
}

TEST(KernelPlayback, ReportsFilesNothingPlaysAndPlaysTheRest) {
    HostFolder folder;
    // The file exists but has no component for its kind, while missing.sine has a known kind but
    // does not exist: two failures with messages of their own.
    std::ofstream(folder.work / "song.mid") << "MThd";
    std::string good = folder.writeSong("good.sine", {{"length_ms", "100"}});
    std::string missing = (folder.work / "missing.sine").string();
    std::string output = (folder.work / "rest.wav").string();
    RunResult run = runKernel(
        folder.data, withProfile(folder, {"-o", output, (folder.work / "song.mid").string(), missing, good}));
    // One refused argument is enough for exit code 1, even though the good song is played to its
    // end.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("song.mid: no component plays this kind of file"));
    EXPECT_THAT(run.err, HasSubstr("missing.sine: no such file or folder"));
    SoundFile sound;
    ASSERT_TRUE(readSoundFile(output, sound));
    // Just the 100 ms of good.sine; the refused files add no silence.
    EXPECT_EQ(sound.frames, 4800);
}

TEST(KernelPlayback, ShuffleStillPlaysEverySongOnce) {
    HostFolder folder;
    // The setting is changed and used in the same run, so --set must take effect before the songs
    // are played.
    std::vector<std::string> arguments =
        withProfile(folder, {"-q", "--set", "Shuffle=1", "-o", (folder.work / "mix.wav").string()});
    // Each title repeats the file name, which lets the log tell the songs apart.
    for (const char *name : {"one.sine", "two.sine", "three.sine"})
        arguments.push_back(folder.writeSong(name, {{"length_ms", "100"}, {"title", name}}));
    RunResult run = runKernel(folder.data, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> played = folder.logged("title_seen");
    // The order is left to the shuffle, so the titles are sorted first; in alphabetical order
    // "three" comes before "two". A song played twice or left out still fails.
    std::sort(played.begin(), played.end());
    EXPECT_THAT(played, ElementsAre("one.sine", "three.sine", "two.sine"));
}

TEST(KernelInfo, PrintsWhatGetInfosReports) {
    HostFolder folder;
    // No source roll is given, which is why that line reads "(unknown)" below. The length of 65000
    // ms is 65 seconds, printed as 0:01:05.
    std::string song = folder.writeSong("info.sine", {{"title", "Maple Leaf"},
                                                      {"composer", "S. Joplin"},
                                                      {"pianist", "Roll Artist"},
                                                      {"length_ms", "65000"}});
    RunResult run = runKernel(folder.data, withProfile(folder, {"--info", song}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Title: Maple Leaf\n"));
    EXPECT_THAT(run.out, HasSubstr("Composer: S. Joplin\n"));
    EXPECT_THAT(run.out, HasSubstr("Pianist: Roll Artist\n"));
    EXPECT_THAT(run.out, HasSubstr("Source roll: (unknown)\n"));
    EXPECT_THAT(run.out, HasSubstr("Length: 0:01:05\n"));
    EXPECT_THAT(run.out, HasSubstr("Format: Sine tone\n"));

    // Asking for the information of a file that no component plays is an error as well, not an
    // empty listing.
    std::ofstream(folder.work / "plain.txt") << "text";
    RunResult refused =
        runKernel(folder.data, withProfile(folder, {"--info", (folder.work / "plain.txt").string()}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("no component plays this kind of file"));
}

TEST(KernelSettings, SetReachesTheComponentAndOutlivesTheRun) {
    HostFolder folder;
    // The greeting contains blanks, so it also passes through the quoting of joinArguments and
    // must arrive in one piece.
    RunResult set =
        runKernel(folder.data,
                  withProfile(folder, {"--set", "TestGreeting=bonjour tout le monde", "--set", "Repeat=1"}));
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // Repeat was set in the same run but is not logged here: the component hears of its own
    // setting only.
    EXPECT_THAT(folder.logged("changed"), ElementsAre("TestGreeting=bonjour tout le monde"));
    // A second run without --set, so both values can only come from the profile.
    RunResult list = runKernel(folder.data, withProfile(folder, {"--settings"}));
    EXPECT_THAT(list.out, HasSubstr("TestGreeting (str, studio.configgroup.string) = bonjour tout le monde"));
    EXPECT_THAT(list.out, HasSubstr("Repeat (bool, studio.configgroup.bool) = 1"));
}

TEST(KernelSettings, RefusesUnknownSettingsAndValuesOfTheWrongType) {
    HostFolder folder;
    struct Case {
        const char *assignment, *message;
        int exitCode;
    };
    // An unknown name ends with exit code 1 and a value that does not fit the type with 2.
    // TestProbeEnabled=2 is a number but still refused, since a bool takes only 0 or 1.
    for (const Case &c : {Case{"NoSuchSetting=1", "there is no setting \"NoSuchSetting\"", 1},
                          Case{"TestToneVolume=loud", "takes a whole number", 2},
                          Case{"TestProbeEnabled=2", "takes 0 or 1", 2}}) {
        RunResult run = runKernel(folder.data, withProfile(folder, {"--set", c.assignment}));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.assignment;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.assignment;
    }
    // The three runs share one folder and one log, so this covers them all: no refused value
    // reached the component.
    EXPECT_TRUE(folder.logged("changed").empty());
}

TEST(KernelSettings, ADamagedSettingsFileIsSetAsideAndReported) {
    HostFolder folder;
    // HostFolder does not create the profile folder, and the stream below would fail without it.
    fs::create_directories(folder.profile);
    // The first two lines are well formed and the third is not, which is the line number the
    // message must give.
    std::ofstream(folder.profile / "settings.txt") << "[settings]\nTestGreeting=kept\nthis line is damaged\n";
    RunResult run = runKernel(folder.data, withProfile(folder, {"--settings"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("is damaged (line 3)"));
    EXPECT_THAT(run.out, HasSubstr("TestGreeting (str, studio.configgroup.string) = hello"));
    int asideCount = 0;
    // What follows the prefix in the name is not known here, so the file is looked for by the
    // prefix alone.
    for (const auto &entry : fs::directory_iterator(folder.profile))
        if (entry.path().filename().string().rfind("settings.txt.damaged-", 0) == 0) {
            asideCount++;
            // The old contents must survive in the file set aside, so that the user can still get
            // at them.
            EXPECT_THAT(readText(entry.path()), HasSubstr("TestGreeting=kept"));
        }
    // Exactly one: none would mean that the file was lost, and two that it was set aside twice.
    EXPECT_EQ(asideCount, 1);
}

TEST(KernelMetadata, SongDataOutlivesTheRun) {
    HostFolder folder;
    std::string song = folder.writeSong("count.sine", {{"length_ms", "50"}, {"remember", "1"}});
    // Both runs use the same folder, so the second finds the song data that the first stored in
    // the profile.
    for (int run = 0; run < 2; run++) {
        RunResult result = runKernel(folder.data, withProfile(folder, {"-q", "-o", "null", song}));
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    // The component's log is not emptied between runs, so it holds both counts: 0 from the run
    // that found nothing stored and 1 from the run after it.
    EXPECT_THAT(folder.logged("play_count"), ElementsAre("0", "1"));
}

} // namespace
} // namespace hosttest
