// studio convert as a user runs it: a converted song plays to the piano exactly as its source did.
#include "tests/endtoend/studio_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using studiorun::StudioResult;
using studiorun::StudioSession;
using ::testing::HasSubstr;

using Frame = std::vector<uint8_t>;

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
    auto last = std::find_if(frames.rbegin(), frames.rend(), hasKeyOrPedal).base();
    return first < last ? std::vector<Frame>(first, last) : std::vector<Frame>{};
}

class StudioConvert : public ::testing::Test {
  protected:
    StudioSession session;

    std::vector<Frame> play(const std::string &song, const std::string &device) {
        std::ofstream(session.path(device)).close();
        session.env("STUDIO_PIANOCORDER_DEVICE", session.path(device));
        StudioResult result = session.run({"--set", "UseHW=1", "--set", "SuperscanMode=0", "--set",
                                           "SongDelaySeconds=0", "-o", "null", song});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return playedFrames(session.path(device));
    }
};

TEST_F(StudioConvert, ConvertedSongPlaysTheSameFramesAsItsSource) {
    for (const char *source : {"minuet.mid", "minuet.esq"}) {
        SCOPED_TRACE(source);
        std::string song = studiorun::examplesFolder() + "/" + source;
        StudioResult converted = session.run({"convert", song, "-o", session.path("minuet.pc")});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        EXPECT_THAT(converted.err + converted.out, HasSubstr("frames at 4500 bit/s"));

        std::vector<Frame> fromSource = play(song, "source.bin");
        std::vector<Frame> fromConverted = play(session.path("minuet.pc"), "converted.bin");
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
    EXPECT_EQ(header[15] << 8 | header[16], 5000);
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
