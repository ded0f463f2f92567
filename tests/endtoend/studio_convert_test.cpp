// studio convert as a user runs it: a converted song plays to the piano exactly as its source did.
#include "tests/endtoend/studio_run.h"
#include "tests/support/song_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using studiorun::StudioResult;
using studiorun::StudioSession;
using ::testing::HasSubstr;

using Frame = std::vector<uint8_t>;
using support::Bytes;
using support::operator+;

void writeBytes(const std::string &path, const Bytes &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A band song without a piano: channel 1 plays strings (program 49), channel 2 a flute (74).
Bytes bandWithoutPiano() {
    using support::shortEvent;
    // The first argument of each event is the ticks since the one before it, so both notes start
    // together and end at tick 480, and channel 1 then plays a second note up to tick 960. The
    // data byte of a program change counts from zero: 48 is program 49.
    return support::midiSong(shortEvent(0, {0xC0, 48}) + shortEvent(0, {0xC1, 73}) +
                             shortEvent(0, {0x90, 60, 100}) + shortEvent(0, {0x91, 72, 90}) +
                             shortEvent(480, {0x80, 60, 0}) + shortEvent(0, {0x81, 72, 0}) +
                             shortEvent(0, {0x90, 64, 100}) + shortEvent(480, {0x80, 64, 0}));
}

// Looks at the top two bits of byte 0 and at bytes 2 to 6 and 9 to 13. The other bytes do not
// count, so a blank frame that ends in 0xFD is no key or pedal. The frame must have at least 14
// bytes.
bool hasKeyOrPedal(const Frame &frame) {
    if ((frame[0] & 0xC0) != 0)
        return true;
    for (int i = 2; i <= 6; i++)
        if (frame[i] != 0 || frame[i + 7] != 0)
            return true;
    return false;
}

// The frames the interface received, from the first one with a key or pedal to the last one.
std::vector<Frame> playedFrames(const std::string &device) {
    std::vector<uint8_t> bytes = studiorun::readBytes(device);
    std::vector<Frame> frames;
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16)
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 16));
    auto first = std::find_if(frames.begin(), frames.end(), hasKeyOrPedal);
    // The base of the reverse iterator points one past the last match, so the range keeps that
    // frame, and blank frames between notes stay in it.
    auto last = std::find_if(frames.rbegin(), frames.rend(), hasKeyOrPedal).base();
    // With no match, first is the end and last the beginning, and a vector must not be built from
    // that reversed range; the comparison turns it into an empty result. A single match gives a
    // range of one frame.
    return first < last ? std::vector<Frame>(first, last) : std::vector<Frame>{};
}

// GoogleTest builds a new fixture for each test, so the session starts afresh every time, while
// the runs within one test share it and the settings kept in it.
class StudioConvert : public ::testing::Test {
  protected:
    StudioSession session;

    // Plays a song with a plain file in place of the piano interface and returns what arrived
    // there, trimmed by playedFrames. The settings are the same for every song, so the results can
    // be compared frame by frame.
    std::vector<Frame> play(const std::string &song, const std::string &device) {
        // Creates the file, or empties one left by an earlier pass, so that old frames cannot be
        // mistaken for those of this run.
        std::ofstream(session.path(device)).close();
        session.env("STUDIO_PIANOCORDER_DEVICE", session.path(device));
        StudioResult result = session.run({"--set", "UseHW=1", "--set", "SuperscanMode=0", "--set",
                                           "SongDelaySeconds=0", "-o", "null", song});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns frames.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return playedFrames(session.path(device));
    }
};

TEST_F(StudioConvert, ConvertedSongPlaysTheSameFramesAsItsSource) {
    // Both passes use the same file names: the second conversion replaces minuet.pc, and play
    // empties the two device files. A failed ASSERT ends the whole test, so the second source is
    // then not tried.
    for (const char *source : {"minuet.mid", "minuet.esq"}) {
        SCOPED_TRACE(source);
        std::string song = studiorun::examplesFolder() + "/" + source;
        StudioResult converted = session.run({"convert", song, "-o", session.path("minuet.pc")});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        EXPECT_THAT(converted.err + converted.out, HasSubstr("frames at 4500 bit/s"));

        std::vector<Frame> fromSource = play(song, "source.bin");
        std::vector<Frame> fromConverted = play(session.path("minuet.pc"), "converted.bin");
        // Two silent runs would give two empty lists that compare equal, so the source must first
        // be shown to have played.
        ASSERT_GT(fromSource.size(), 1000u);
        ASSERT_EQ(fromConverted.size(), fromSource.size());
        for (size_t i = 0; i < fromSource.size(); i++)
            ASSERT_EQ(fromConverted[i], fromSource[i]) << "frame " << i;
    }
}

TEST_F(StudioConvert, PianocorderSongBecomesAMidiFileThatPlays) {
    std::string song = studiorun::examplesFolder() + "/minuet.pc";
    StudioResult converted = session.run({"convert", song, "-o", session.path("minuet.mid")});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    std::vector<uint8_t> midi = studiorun::readBytes(session.path("minuet.mid"));
    ASSERT_GT(midi.size(), 100u);
    EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
    StudioResult info = session.run({"--info", session.path("minuet.mid")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("Length: 0:"));
}

// The general options work with convert: a setting changed on the way, quiet output.
TEST_F(StudioConvert, GeneralOptionsApplyToTheConversion) {
    std::string song = studiorun::examplesFolder() + "/minuet.mid";
    StudioResult faster =
        session.run({"convert", song, "--set", "Datarate=5000", "-o", session.path("fast.pc")});
    EXPECT_EQ(faster.exitCode, 0) << faster.err;
    EXPECT_THAT(faster.err, HasSubstr("frames at 5000 bit/s"));
    StudioResult quiet = session.run({"convert", "-q", song, "-o", session.path("quiet.pc")});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
    std::vector<uint8_t> header = studiorun::readBytes(session.path("fast.pc"));
    ASSERT_GE(header.size(), 32u);
    // The rate stands high byte first in header bytes 15 and 16: 5000 is 0x1388, and 19 * 256 +
    // 136 gives it back.
    EXPECT_EQ(header[15] << 8 | header[16], 5000);
}

// A song whose channels all play other instruments gives the piano nothing: that is said, with
// exit status 1 and no file; --piano-channels names the channels the piano plays instead.
TEST_F(StudioConvert, SongWithoutAPianoPartIsRefusedUnlessChannelsAreNamed) {
    writeBytes(session.path("band.mid"), bandWithoutPiano());
    StudioResult refused = session.run({"convert", session.path("band.mid"), "-o", session.path("band.pc")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("the song has no piano part"));
    // Has to be checked before the next run, which writes the same band.pc.
    EXPECT_FALSE(std::filesystem::exists(session.path("band.pc")));

    StudioResult chosen = session.run(
        {"convert", session.path("band.mid"), "--piano-channels", "1", "-o", session.path("band.pc")});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_FALSE(play(session.path("band.pc"), "converted.bin").empty());
    StudioResult info = session.run({"--info", session.path("band.mid")});
    // The line break is part of the expected text: without it, a search for "Piano channels: 1"
    // would also match a longer answer such as 16.
    EXPECT_THAT(info.out, HasSubstr("Piano channels: none\n"));
    info = session.run({"--info", "--piano-channels", "2", session.path("band.mid")});
    EXPECT_THAT(info.out, HasSubstr("Piano channels: 2\n"));
    info = session.run({"--info", studiorun::examplesFolder() + "/minuet.mid"});
    EXPECT_THAT(info.out, HasSubstr("Piano channels: 1\n"));

    // 0 and 17 lie just outside the range, 1,,2 has an empty item, 3-1 runs backwards and piano is
    // no number. Each must fail with status 2, a wrong request, as opposed to status 1 for a song
    // that cannot be converted.
    for (const char *wrong : {"0", "17", "1,,2", "3-1", "piano"}) {
        StudioResult result =
            session.run({"convert", session.path("band.mid"), "--piano-channels", wrong, "-o", "x.pc"});
        EXPECT_EQ(result.exitCode, 2) << wrong;
        EXPECT_THAT(result.err, HasSubstr("--piano-channels takes MIDI channels 1 to 16")) << wrong;
        result = session.run({"--piano-channels", wrong, "-o", "null", session.path("band.mid")});
        EXPECT_EQ(result.exitCode, 2) << wrong;
    }
}

// Played with --piano-channels, the named channel goes to the piano for this run only.
TEST_F(StudioConvert, PianoChannelsChooseWhatThePianoPlays) {
    writeBytes(session.path("band.mid"), bandWithoutPiano());
    EXPECT_TRUE(play(session.path("band.mid"), "without.bin").empty());
    // play has no way to pass extra options, so its steps are repeated here with --piano-channels
    // added. The settings are the same, which leaves the option as the difference from the silent
    // run before.
    std::ofstream(session.path("with.bin")).close();
    session.env("STUDIO_PIANOCORDER_DEVICE", session.path("with.bin"));
    StudioResult result =
        session.run({"--piano-channels", "1", "--set", "UseHW=1", "--set", "SuperscanMode=0", "--set",
                     "SongDelaySeconds=0", "-o", "null", session.path("band.mid")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(playedFrames(session.path("with.bin")).empty());
    // Not kept: the next run plays by the programs again.
    EXPECT_TRUE(play(session.path("band.mid"), "again.bin").empty());
}

// A damaged Pianocorder song is called damaged (exit 1), whatever the output's name.
TEST_F(StudioConvert, DamagedPianocorderSongIsCalledDamaged) {
    const Bytes frame = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD};
    const Bytes whole = support::pianocorderFile(frame, 1);
    // cut.pc keeps 20 bytes of a 32-byte header, short.pc has a whole header that announces more
    // frames than follow, and noise.pc is long enough for a header but holds none, so each case
    // must give its own reason.
    struct Case {
        const char *name;
        Bytes bytes;
        const char *reason;
    } cases[] = {
        {"cut.pc", Bytes(whole.begin(), whole.begin() + 20), "its header is cut short"},
        {"short.pc", support::pianocorderFile(frame + frame, 9),
         "its header counts 9 frames, the file holds 2"},
        {"noise.pc", Bytes(200, 0x5A), "it has no Pianocorder header"},
    };
    for (const Case &c : cases) {
        writeBytes(session.path(c.name), c.bytes);
        for (const char *output : {"out.mid", "out.pc"}) {
            StudioResult result = session.run({"convert", session.path(c.name), "-o", session.path(output)});
            EXPECT_EQ(result.exitCode, 1) << c.name << " -> " << output;
            EXPECT_THAT(result.err, HasSubstr(c.name + std::string(" is damaged: ") + c.reason));
            EXPECT_FALSE(std::filesystem::exists(session.path(output)));
        }
    }
}

// A song whose long (legal) pauses would make a Pianocorder song larger than the player loads is
// refused, with exit status 1, and nothing is written.
TEST_F(StudioConvert, OutputLargerThanThePlayerLoadsIsRefused) {
    using support::shortEvent;
    // 20 hours (at 960 ticks a second) between the notes, twice: 40 hours of frames.
    const uint32_t twentyHours = 20u * 3600u * 960u;
    writeBytes(session.path("long.mid"),
               support::midiSong(shortEvent(0, {0x90, 60, 100}) + shortEvent(480, {0x80, 60, 0}) +
                                 shortEvent(twentyHours, {0x90, 62, 100}) + shortEvent(480, {0x80, 62, 0}) +
                                 shortEvent(twentyHours, {0x90, 64, 100}) + shortEvent(480, {0x80, 64, 0})));
    StudioResult result = session.run({"convert", session.path("long.mid"), "-o", session.path("long.pc")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("larger than the 64 MiB the player loads"));
    EXPECT_FALSE(std::filesystem::exists(session.path("long.pc")));

    // The same silence after the last note is left out of the song, and so not held against it.
    writeBytes(session.path("tail.mid"),
               support::midiSong(shortEvent(0, {0x90, 60, 100}) + shortEvent(480, {0x80, 60, 0}) +
                                 shortEvent(twentyHours, {0xB0, 7, 100}) +
                                 shortEvent(twentyHours, {0xB0, 7, 90})));
    result = session.run({"convert", session.path("tail.mid"), "-o", session.path("tail.pc")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // At most 622 frames fit in this size after the 32-byte header, about 18 seconds at 4500
    // bit/s, so neither of the 20 hour pauses can have been written.
    EXPECT_LT(std::filesystem::file_size(session.path("tail.pc")), 10000u);
}

// A Pianocorder song at 1 bit/s lasts days: its MIDI file keeps every delta within four bytes, and
// the player reads it whole.
TEST_F(StudioConvert, SlowPianocorderSongBecomesAReadableMidiFile) {
    Bytes frames;
    const Bytes blank = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD};
    const Bytes key = {0x20, 0, 1, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0xFD};
    for (int i = 0; i < 4000; i++)
        frames = frames + (i < 8 || i >= 3992 ? key : blank);
    // The last argument is the rate in the header. At 1 bit/s the 128 bits of a frame take 128
    // seconds, and 4000 frames take 512,000 seconds, or 142:13:20; the length expected below is a
    // little shorter.
    writeBytes(session.path("slow.pc"), support::pianocorderFile(frames, 4000, 1));
    StudioResult result = session.run({"convert", session.path("slow.pc"), "-o", session.path("slow.mid")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    StudioResult info = session.run({"--info", session.path("slow.mid")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // 4000 frames of 128 s, less the pre-roll, to the release after the last frame.
    EXPECT_THAT(info.out, HasSubstr("Length: 142:05:5"));
}

TEST_F(StudioConvert, WrongRequestsAreExplained) {
    std::string song = studiorun::examplesFolder() + "/minuet.mid";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char *message;
    } cases[] = {
        {{"convert", song}, 2, "needs an input and -o OUTPUT"},
        {{"convert", song, "-o", "x.pc", "--tempo", "fast"},
         2,
         "--tempo takes a whole number from 10 to 200"},
        {{"convert", song, "-o", "x.pc", "--transpose", "13"},
         2,
         "--transpose takes a whole number from -12 to 12"},
        {{"convert", song, "-o", "x.pc", "--loud"}, 2, "unknown option --loud for convert"},
        {{"convert", song, "-o", "x.mid"}, 2, "give an output ending in .pc"},
        {{"convert", "missing.mid", "-o", "x.pc"}, 1, "cannot read missing.mid"},
    };
    // Status 2 marks a request that is wrong in itself, status 1 a well-formed one whose input
    // cannot be read. The 13 given to --transpose is the first value past its upper limit.
    for (const Case &c : cases) {
        StudioResult result = session.run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    StudioResult help = session.run({"convert", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--transpose HALFSTEPS"));
}

} // namespace
