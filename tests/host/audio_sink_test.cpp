// Sample conversion and the sound-file sink.
#include "host/playback/audio_sink.h"
#include "host/playback/sample_convert.h"
#include "tests/host/host_fixture.h"

#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(SampleConvert, ReadsEveryWidthAndMapsChannels) {
    const unsigned char u8[] = {0x80, 0xFF, 0x00};
    std::vector<int32_t> out;
    toInt32({8000, 8, 1}, u8, sizeof u8, 2, out);
    EXPECT_THAT(out, ElementsAre(0, 0, 0x7F000000, 0x7F000000, INT32_MIN, INT32_MIN));

    const unsigned char s16[] = {0x01, 0x80, 0xFF, 0x7F}; // left -32767, right 32767
    toInt32({8000, 16, 2}, s16, sizeof s16, 1, out);
    EXPECT_THAT(out, ElementsAre(static_cast<int32_t>(0x80010000)));

    const unsigned char s24[] = {0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x00}; // one frame and a stray byte
    toInt32({8000, 24, 1}, s24, 6, 1, out);
    EXPECT_THAT(out, ElementsAre(0x12345600, static_cast<int32_t>(0x80000000)));

    std::vector<unsigned char> bytes;
    int32_t samples[] = {0x12345678, -1};
    fromInt32(samples, 2, 24, bytes);
    EXPECT_THAT(bytes, ElementsAre(0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF));
    fromInt32(samples, 1, 8, bytes);
    EXPECT_THAT(bytes, ElementsAre(0x92));
}

TEST(SampleConvert, VolumeScalesEveryWidth) {
    int16_t s16[] = {1000, -1000};
    applyVolume({8000, 16, 2}, s16, sizeof s16, 51);
    EXPECT_THAT(s16, ElementsAre(200, -200));
    unsigned char u8[] = {0xFF, 0x80};
    applyVolume({8000, 8, 1}, u8, sizeof u8, 0);
    EXPECT_THAT(u8, ElementsAre(0x80, 0x80));
    int16_t unchanged[] = {1234};
    applyVolume({8000, 16, 1}, unchanged, sizeof unchanged, 255);
    EXPECT_EQ(unchanged[0], 1234);
}

TEST(SoundFileSink, ConvertsLaterBlocksToTheFirstBlocksFormat) {
    hosttest::HostFolder folder(false);
    std::string path = (folder.work / "mixed.wav").string();
    auto sink = makeSoundFileSink(path, false);
    const int16_t stereo[] = {100, -100, 200, -200};
    ASSERT_TRUE(sink->write({8000, 16, 2}, stereo, sizeof stereo));
    const unsigned char mono8[] = {0xC0};
    ASSERT_TRUE(sink->write({8000, 8, 1}, mono8, sizeof mono8));
    const int16_t otherRate[] = {1, 2};
    EXPECT_FALSE(sink->write({44100, 16, 2}, otherRate, sizeof otherRate));
    EXPECT_THAT(sink->error(), HasSubstr("8000 Hz"));
    ASSERT_TRUE(sink->finish()) << sink->error();
    hosttest::SoundFile sound;
    ASSERT_TRUE(hosttest::readSoundFile(path, sound));
    EXPECT_EQ(sound.frames, 3);
    ASSERT_EQ(sound.samples.size(), 6u);
    EXPECT_EQ(sound.samples[0], 100 << 16);
    EXPECT_EQ(sound.samples[3], -200 << 16);
    EXPECT_EQ(sound.samples[4], 0x40 << 24);
    EXPECT_EQ(sound.samples[5], 0x40 << 24);
}

// A WAV header counts in 32 bits, so a file that would pass its limit is refused, not damaged.
TEST(SoundFileSink, AFullWavFileRefusesMoreAudioAndStaysReadable) {
    hosttest::HostFolder folder(false);
    std::string path = (folder.work / "full.wav").string();
    auto sink = makeSoundFileSink(path, false, 8 * 4);
    const int16_t block[8] = {1, -1, 2, -2, 3, -3, 4, -4};
    ASSERT_TRUE(sink->write({8000, 16, 2}, block, sizeof block));
    ASSERT_TRUE(sink->write({8000, 16, 2}, block, sizeof block));
    EXPECT_FALSE(sink->write({8000, 16, 2}, block, sizeof block));
    EXPECT_THAT(sink->error(), HasSubstr("write a .flac file instead"));
    ASSERT_TRUE(sink->finish()) << sink->error();
    hosttest::SoundFile sound;
    ASSERT_TRUE(hosttest::readSoundFile(path, sound));
    EXPECT_EQ(sound.frames, 8);
}

// The disk space claimed ahead of the writes is given back: the finished file holds its audio
// and takes no more room than it needs, here and where it replaced an older, longer file.
TEST(SoundFileSink, AFinishedWavFileKeepsNoSpacePastItsEnd) {
    hosttest::HostFolder folder(false);
    std::string path = (folder.work / "claimed.wav").string();
    for (int seconds : {3, 1}) {
        SCOPED_TRACE(seconds);
        auto sink = makeSoundFileSink(path, false);
        std::vector<int16_t> block(2 * 48000);
        for (size_t i = 0; i < block.size(); i++)
            block[i] = static_cast<int16_t>(i * 7);
        for (int second = 0; second < seconds; second++)
            ASSERT_TRUE(sink->write({48000, 16, 2}, block.data(), block.size() * sizeof(int16_t)));
        ASSERT_TRUE(sink->finish()) << sink->error();
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_LE(static_cast<long long>(status.st_blocks) * 512, status.st_size + 64 * 1024);
        hosttest::SoundFile sound;
        ASSERT_TRUE(hosttest::readSoundFile(path, sound));
        EXPECT_EQ(sound.frames, 48000 * seconds);
        EXPECT_EQ(sound.samples[3], block[3] << 16);
    }
}

// The file's buffers are written on the sink's own thread; one that cannot be written (here past
// the process's file size limit) fails a later write or the finish, and no file is left behind.
TEST(SoundFileSink, AWriteThatFailsLaterStillFailsTheFileAndRemovesIt) {
    hosttest::HostFolder folder(false);
    std::string path = (folder.work / "limited.wav").string();
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 600 * 1024;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto sink = makeSoundFileSink(path, false);
    std::vector<int16_t> block(2 * 1365, 1000);
    bool refused = false;
    for (int i = 0; i < 2000 && !refused; i++)
        refused = !sink->write({48000, 16, 2}, block.data(), block.size() * sizeof(int16_t));
    std::string error = sink->error();
    bool finished = sink->finish();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(refused);
    EXPECT_THAT(error, HasSubstr("cannot write " + path + ": File too large"));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(sink->write({48000, 16, 2}, block.data(), block.size() * sizeof(int16_t)));
}

TEST(AudioSink, OutputNamesChooseTheSink) {
    std::string error;
    EXPECT_NE(makeAudioSink("null", false, error), nullptr);
    EXPECT_NE(makeAudioSink("song.FLAC", false, error), nullptr);
    EXPECT_EQ(makeAudioSink("song.mp3", false, error), nullptr);
    EXPECT_THAT(error, HasSubstr("unknown output \"song.mp3\""));
    auto sink = makeSoundFileSink("/nonexistent-folder-for-studio/out.wav", false);
    const int16_t frame[] = {0, 0};
    EXPECT_FALSE(sink->write({8000, 16, 2}, frame, sizeof frame));
    EXPECT_THAT(sink->error(), HasSubstr("cannot write /nonexistent-folder-for-studio/out.wav"));
    EXPECT_FALSE(makeNullSink(false)->write({8000, 12, 2}, frame, sizeof frame));
}

} // namespace
} // namespace host

namespace host {
namespace {

// SDL's "disk" audio driver stands in for a sound card and writes what the device plays to a file.
TEST(SoundCardSink, PlaysBlocksThroughTheAudioDevice) {
    hosttest::HostFolder folder(false);
    std::string played = (folder.work / "device.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    auto sink = makeSoundCardSink();
    std::vector<int16_t> block(2 * 2400);
    for (size_t i = 0; i < block.size(); i++)
        block[i] = static_cast<int16_t>(i * 13 + 1);
    bool written = sink->write({48000, 16, 2}, block.data(), block.size() * 2) &&
                   sink->write({48000, 16, 2}, block.data(), block.size() * 2);
    bool finished = sink->finish();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(written) << sink->error();
    ASSERT_TRUE(finished);
    std::string bytes = hosttest::readText(played);
    ASSERT_GE(bytes.size(), 2 * block.size() * 2);
    // The device may play silence before the first block arrives (a busy machine); after that
    // both blocks follow in order.
    std::string expected(reinterpret_cast<const char *>(block.data()), block.size() * 2);
    size_t start = bytes.find_first_not_of('\0');
    ASSERT_NE(start, std::string::npos);
    start -= start % 4; // the block's first sample frame begins with zero bytes of its own
    EXPECT_EQ(bytes.substr(start, expected.size()), expected);
    size_t second = bytes.find(expected, start + expected.size());
    EXPECT_NE(second, std::string::npos) << "the second block was not played";
}

} // namespace
} // namespace host
