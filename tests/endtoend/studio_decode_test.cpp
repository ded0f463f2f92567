// studio decode as a user runs it: the player's own renders of a song, in the forms a recording
// takes (44.1 and 48 kHz, 16 and 24 bits, WAV and FLAC, half speed, either channel), decode to
// exactly the frames that were sent; several songs become numbered files; a dropout is bridged and
// reported, never papered over.
#include "tests/endtoend/studio_run.h"
#include "tools/taperobustness/signal_impairments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sndfile.h>

namespace {

using studiorun::Audio;
using studiorun::StudioResult;
using studiorun::StudioSession;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

using Frame = std::vector<uint8_t>;

// Unlike a device file, a .pc file opens with a 32-byte header, so the frames are read from byte
// 32 on. Blank frames are kept at both ends, and a file too short for one frame gives an empty
// list.
std::vector<Frame> songFrames(const std::string &path) {
    std::vector<uint8_t> bytes = studiorun::readBytes(path);
    std::vector<Frame> frames;
    for (size_t at = 32; at + 16 <= bytes.size(); at += 16)
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 16));
    return frames;
}

// The rate lies high byte first in bytes 15 and 16: 0x11 and 0x94 give 17 * 256 + 148 = 4500. A
// file too short for the header gives 0, which fails the comparison with 4500.
uint32_t headerRate(const std::string &path) {
    std::vector<uint8_t> bytes = studiorun::readBytes(path);
    return bytes.size() < 32 ? 0 : uint32_t{bytes[15]} << 8 | bytes[16];
}

// Stereo float samples written as a sound file of the given libsndfile format.
void writeSound(const std::string &path, const std::vector<float> &left, const std::vector<float> &right,
                int sampleRate, int format) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal failure leaves only this function, not the calling test, which goes on without the
    // file. With no file handle to ask, sf_strerror takes a null pointer and tells why the open
    // failed.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> interleaved;
    // The loop runs over left and reads right at the same index, so right must be at least as
    // long; the callers build their silence to match the signal's length.
    for (size_t i = 0; i < left.size(); i++)
        interleaved.insert(interleaved.end(), {left[i], right[i]});
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(left.size()));
    sf_close(file);
}

// Dividing by 32768 brings 16-bit samples into the range from -1 to just below 1, which libsndfile
// by default scales to full volume when it writes floats as PCM.
std::vector<float> floats(const std::vector<int16_t> &samples) {
    std::vector<float> out;
    out.reserve(samples.size());
    for (int16_t sample : samples)
        out.push_back(sample / 32768.0f);
    return out;
}

// Holds the frames a render of minuet.pc must decode to. render makes a recording with the player
// and decode turns one back into a song; some tests alter the recording in between.
class StudioDecode : public ::testing::Test {
  protected:
    // With these settings a render holds 35 blank frames of the piano's delay and 5 of lead-in, the
    // song, and 70 blank frames of the closing pause.
    static constexpr size_t BEFORE = 35 + 5, AFTER = 70;

    // Builds the expected list as 40 blank frames, the song's own frames and 70 more blank ones.
    // Its first and last entries are therefore blank, and the tests use expected.front() and
    // expected.back() as the blank frame.
    void SetUp() override {
        song = studiorun::examplesFolder() + "/minuet.pc";
        Frame blank(16, 0);
        blank[15] = 0xFD;
        expected.assign(BEFORE, blank);
        std::vector<Frame> frames = songFrames(song);
        // A fatal failure in SetUp keeps the test body from running, so a missing example song is
        // not reported as a decoding error.
        ASSERT_GT(frames.size(), 1000u);
        expected.insert(expected.end(), frames.begin(), frames.end());
        expected.insert(expected.end(), AFTER, blank);
    }

    // --set keeps a setting in the session's profile: every render names the ones it changes.
    // --set keeps a setting in the session's profile: every render names the ones it changes.
    Audio render(const std::string &name, const std::string &songPath,
                 std::vector<std::string> settings = {}) {
        std::vector<std::string> arguments = {"-q",
                                              "--set",
                                              "SuperscanMode=0",
                                              "--set",
                                              "DisplaySyncOffset=1000",
                                              "--set",
                                              "SongDelaySeconds=1",
                                              "--set",
                                              "HalfSpeed=0",
                                              "--set",
                                              "SwapChannels=0"};
        // The caller's settings follow the basic ones, so HalfSpeed=1 comes after HalfSpeed=0 and
        // is the one that has to win. The next render names HalfSpeed=0 again, without which it
        // would take the 1 kept in the profile.
        for (const std::string &setting : settings)
            arguments.insert(arguments.end(), {"--set", setting});
        arguments.insert(arguments.end(), {"-o", session.path(name), songPath});
        StudioResult result = session.run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        Audio audio;
        std::string error;
        EXPECT_TRUE(studiorun::readAudio(session.path(name), audio, error)) << error;
        return audio;
    }

    // recording is passed on as given, so the caller supplies a full path, while output is a name
    // inside the session's folder. The result comes back unchecked, because some tests expect a
    // failure.
    StudioResult decode(const std::string &recording, const std::string &output, bool halfSpeed = false) {
        std::vector<std::string> arguments = {"decode", recording, "-o", session.path(output)};
        if (halfSpeed)
            arguments.push_back("--half-speed");
        return session.run(arguments);
    }

    StudioSession session;
    std::string song;
    std::vector<Frame> expected;
};

TEST_F(StudioDecode, RendersDecodeToEveryFrameInEveryForm) {
    Audio plain = render("plain.wav", song);
    Audio half = render("half.wav", song, {"HalfSpeed=1"});
    Audio swapped = render("swapped.wav", song, {"SwapChannels=1"});
    // The resampling below names 48000 as its input rate, so a render at another rate has to stop
    // here.
    ASSERT_EQ(plain.sampleRate, 48000);
    std::vector<float> silence(plain.right.size(), 0.0f);
    std::vector<float> at44 = impairments::resample(floats(plain.right), 48000, 44100);
    std::vector<float> halfAt44 = impairments::resample(floats(half.right), 48000, 44100);
    std::vector<float> silence44(at44.size(), 0.0f), halfSilence44(halfAt44.size(), 0.0f);
    writeSound(session.path("plain24.wav"), floats(plain.left), floats(plain.right), 48000,
               SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    writeSound(session.path("at44.wav"), silence44, at44, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeSound(session.path("at44.flac"), silence44, at44, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    writeSound(session.path("half44.wav"), halfSilence44, halfAt44, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    struct Case {
        const char *recording;
        bool halfSpeed;
        const char *channel;
    } cases[] = {
        {"plain.wav", false, "right"},  {"plain24.wav", false, "right"}, {"at44.wav", false, "right"},
        {"at44.flac", false, "right"},  {"half.wav", true, "right"},     {"half44.wav", true, "right"},
        {"swapped.wav", false, "left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recording);
        StudioResult result = decode(session.path(c.recording), "song.pc", c.halfSpeed);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(result.err, HasSubstr(std::string("Found 1 song on the ") + c.channel + " channel"));
        // The total and the read count must both be the full number, so a frame that was repaired
        // into the right bytes would still fail the test.
        EXPECT_THAT(result.err, HasSubstr(std::to_string(expected.size()) + " frames (" +
                                          std::to_string(expected.size()) + " read, 0 repaired, 0 lost)"));
        std::vector<Frame> decoded = songFrames(session.path("song.pc"));
        ASSERT_EQ(decoded.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(decoded[i], expected[i]) << "frame " << i;
        // 4500 is expected of the half-speed recordings too: the song keeps its normal rate,
        // whatever the speed of its recording.
        EXPECT_NEAR(headerRate(session.path("song.pc")), 4500, 1);
    }
}

// Songs separated by silence become numbered files, each with its own frames.
TEST_F(StudioDecode, SongsSeparatedBySilenceBecomeNumberedFiles) {
    StudioResult converted = session.run(
        {"convert", studiorun::examplesFolder() + "/minuet.mid", "-o", session.path("second.pc")});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    Audio first = render("first.wav", song);
    Audio second = render("second.wav", session.path("second.pc"));
    std::vector<float> right = floats(first.right);
    // Two seconds of silence, 96,000 samples, part the renders. They carry no signal at all,
    // unlike the blank frames at the ends of each render.
    right.insert(right.end(), 2 * 48000, 0.0f);
    std::vector<float> secondRight = floats(second.right);
    right.insert(right.end(), secondRight.begin(), secondRight.end());
    writeSound(session.path("side.wav"), std::vector<float>(right.size(), 0.0f), right, 48000,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    StudioResult result = decode(session.path("side.wav"), "side.pc");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("Found 2 songs"));
    EXPECT_EQ(songFrames(session.path("side-1.pc")), expected);
    std::vector<Frame> secondExpected(expected.begin(), expected.begin() + BEFORE);
    std::vector<Frame> secondSong = songFrames(session.path("second.pc"));
    secondExpected.insert(secondExpected.end(), secondSong.begin(), secondSong.end());
    secondExpected.insert(secondExpected.end(), AFTER, expected.back());
    EXPECT_EQ(songFrames(session.path("side-2.pc")), secondExpected);
}

// The songs of one render are parted at the pause between them, which carries the signal of
// blank frames, not silence: each decoded song holds the whole song between blank frames.
TEST_F(StudioDecode, SongsOfOneRenderArePartedAtTheirPause) {
    StudioResult rendered = session.run({"-q", "--no-midi", "--set", "SuperscanMode=0", "--gap", "10", "-o",
                                         session.path("two.wav"), song, song});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    StudioResult result = decode(session.path("two.wav"), "two.pc");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("Found 2 songs"));
    // Cuts the known blank frames off again. The comparison below trims blanks from both ends of
    // the decoded song, so it relies on the song itself starting and ending with a frame that is
    // not blank.
    const std::vector<Frame> songOnly(expected.begin() + BEFORE, expected.end() - AFTER);
    for (const char *name : {"two-1.pc", "two-2.pc"}) {
        SCOPED_TRACE(name);
        std::vector<Frame> decoded = songFrames(session.path(name));
        auto first = std::find_if(decoded.begin(), decoded.end(),
                                  [&](const Frame &f) { return f != expected.front(); });
        auto last = std::find_if(decoded.rbegin(), decoded.rend(),
                                 [&](const Frame &f) { return f != expected.front(); });
        // If every decoded frame were blank, first would be the end and last.base() the beginning,
        // a reversed range that the next line must not build a vector from.
        ASSERT_NE(first, decoded.end());
        EXPECT_EQ(std::vector<Frame>(first, last.base()), songOnly);
        EXPECT_GE(first - decoded.begin(), static_cast<std::ptrdiff_t>(BEFORE)) << "the lead-in is kept";
    }
}

// A dropout loses the frames it covers: they are blank, counted and placed, and every other frame
// is read.
TEST_F(StudioDecode, DropoutIsBridgedAndReported) {
    Audio plain = render("plain.wav", song);
    std::vector<float> right = floats(plain.right);
    const double at = 20.0;
    impairments::dropout(right, 48000, at, 0.05);
    writeSound(session.path("damaged.wav"), floats(plain.left), right, 48000,
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    StudioResult result = decode(session.path("damaged.wav"), "song.pc");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<Frame> decoded = songFrames(session.path("song.pc"));
    // A bridged dropout must not shift what follows, so the number of frames stays the same and
    // each index still means the same frame.
    ASSERT_EQ(decoded.size(), expected.size());
    const double frameSeconds = 128 / 4500.0;
    // One frame lasts 128 / 4500 s, about 28.4 ms, and the list starts with the recording, so time
    // divides straight into an index: 20.0 s falls in frame 703 and 20.05 s in frame 704. The
    // report must then name 2 frames from frame 703.
    size_t firstHit = static_cast<size_t>(at / frameSeconds),
           lastHit = static_cast<size_t>((at + 0.05) / frameSeconds);
    size_t lost = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        if (decoded[i] == expected[i])
            continue;
        EXPECT_TRUE(i >= firstHit && i <= lastHit) << "frame " << i << " wrong outside the dropout";
        EXPECT_EQ(decoded[i], expected.front()) << "a lost frame must be blank";
        lost++;
    }
    // One is enough here, not two: a lost frame whose original was blank as well equals the
    // expected one and is not counted.
    EXPECT_GE(lost, 1u);
    EXPECT_THAT(result.err, HasSubstr("lost " + std::to_string(lastHit - firstHit + 1) +
                                      " frames from frame " + std::to_string(firstHit) + ", at 20.0"));
}

// Decoded to MIDI, a recording gives the MIDI file that converting its song gives.
TEST_F(StudioDecode, RecordingDecodesToTheSongsMidiFile) {
    render("plain.wav", song);
    ASSERT_EQ(decode(session.path("plain.wav"), "decoded.mid").exitCode, 0);
    // The decoded song has the render's blank frames before the song: the notes come later by them.
    std::vector<uint8_t> decoded = studiorun::readBytes(session.path("decoded.mid"));
    ASSERT_GT(decoded.size(), 100u);
    // The same recording is decoded a second time, to a .pc song that convert then turns into
    // MIDI. Equal bytes show that both routes end in the same file.
    ASSERT_EQ(decode(session.path("plain.wav"), "decoded.pc").exitCode, 0);
    ASSERT_EQ(
        session.run({"convert", session.path("decoded.pc"), "-o", session.path("converted.mid")}).exitCode,
        0);
    EXPECT_EQ(decoded, studiorun::readBytes(session.path("converted.mid")));
}

TEST_F(StudioDecode, WhatCannotBeDecodedIsExplained) {
    writeSound(session.path("quiet.wav"), std::vector<float>(48000, 0.0f), std::vector<float>(48000, 0.0f),
               48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::ofstream(session.path("notes.wav")) << "not a sound\n";
    // quiet.wav is a readable recording with nothing in it, notes.wav exists but is no sound file,
    // and missing.wav is never written. The last case pairs the silent recording with a refused
    // output name: status 2 shows that the name is what gets reported, not the silence.
    struct Case {
        std::string recording, output;
        int exitCode;
        const char *message;
    } cases[] = {
        {session.path("quiet.wav"), "x.pc", 1, "no Pianocorder signal found in"},
        {session.path("notes.wav"), "x.pc", 1, "cannot read"},
        {session.path("missing.wav"), "x.pc", 1, "cannot read"},
        {session.path("quiet.wav"), "x.txt", 2, "give such an output"},
    };
    for (const Case &c : cases) {
        StudioResult result = decode(c.recording, c.output);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    StudioResult help = session.run({"decode", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--half-speed"));
}

} // namespace
