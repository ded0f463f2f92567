// The tape decoder reads back the frames the player's tape-signal writer sent, whatever the
// recording did to level, polarity, offset and speed, and tells lost frames from read ones.
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include "tools/taperobustness/signal_impairments.h"
#include "tools/taperobustness/tape_signal_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr double RATE = 48000;

// Blank frames around frames with keys, pedals, volumes and display bytes from a fixed seed.
std::vector<PianocorderFrame> songFrames(size_t count, uint32_t seed = 7) {
    // The standard fixes the output of mt19937 for a given seed, so a failing song can be
    // reproduced anywhere.
    std::mt19937 random(seed);
    // Eight blank frames go on each end, so songFrames(300) returns 316 frames and the first
    // random one has index 8.
    std::vector<PianocorderFrame> frames(8, PianocorderFrame::blank());
    for (size_t i = 0; i < count; i++) {
        PianocorderFrame frame = PianocorderFrame::blank();
        // Only bytes 0 to 13 are random; the rest keep what blank() put there.
        for (int byte = 0; byte < 14; byte++)
            frame.bytes[byte] = static_cast<uint8_t>(random());
        frames.push_back(frame);
    }
    frames.insert(frames.end(), 8, PianocorderFrame::blank());
    return frames;
}

bool sameFrames(const std::vector<PianocorderFrame> &a, const std::vector<PianocorderFrame> &b) {
    // The sizes are compared first because this form of std::equal reads as many elements from b
    // as a has, and would run past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const PianocorderFrame &x, const PianocorderFrame &y) {
                          return std::memcmp(x.bytes, y.bytes, PianocorderFrame::SIZE) == 0;
                      });
}

TapeDecoding decodeMono(const std::vector<float> &signal, double rate = RATE) {
    return TapeDecoder().decode({signal.data()}, signal.size(), rate);
}

TEST(TapeDecoder, ReadsEveryFrameWhateverLevelPolarityOffsetAndRate) {
    const std::vector<PianocorderFrame> frames = songFrames(300);
    struct Case {
        const char *name;
        double bitRate;
        double gain;
        float offset;
        double speed;
        // The default lets the rows without a swing leave this value out.
        double wow = 0; // depth of a slow speed swing (0.5 Hz)
    } cases[] = {
        {"as sent", 4500, 1, 0, 1},        {"inverted", 4500, -1, 0, 1},   {"quiet", 4500, 0.01, 0, 1},
        {"DC offset", 4500, 0.3, 0.4f, 1}, {"5000 bit/s", 5000, 1, 0, 1},  {"half speed", 2250, 1, 0, 1},
        {"5 % fast", 4500, 1, 0, 1.05},    {"5 % slow", 4500, 1, 0, 0.95}, {"wow", 4500, 1, 0, 1, 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> signal = impairments::renderTapeSignal(frames, c.bitRate, RATE);
        // Rows at normal speed skip the resampling, so they test the decoder on the rendered
        // samples themselves.
        if (c.speed != 1 || c.wow != 0)
            signal = impairments::resample(signal, RATE, RATE, [&c](double t) {
                // The speed swings around c.speed by the depth: at 0.01 it runs between 0.99 and
                // 1.01 with a period of two seconds. The song lasts about 9 seconds, so several
                // full swings are covered.
                return c.speed + c.wow * std::sin(2 * 3.14159265358979 * 0.5 * t);
            });
        // The gain is applied before the offset, so the offset is not scaled: a sample of 1 in the
        // "DC offset" row becomes 0.3 + 0.4 = 0.7.
        for (float &sample : signal)
            sample = static_cast<float>(sample * c.gain) + c.offset;
        TapeDecoding decoding = decodeMono(signal);
        // This has to be an ASSERT, since songs[0] below would be out of range if nothing was
        // decoded.
        ASSERT_EQ(decoding.songs.size(), 1u);
        const DecodedTapeSong &song = decoding.songs[0];
        EXPECT_TRUE(sameFrames(song.frames, frames));
        EXPECT_EQ(song.framesRead, frames.size());
        EXPECT_EQ(song.framesLost + song.framesRepaired, 0u);
        // The mean may be off by 0.1 % plus the depth of the swing: 4.5 bit/s at 4500, or 49.5 in
        // the "wow" row. For "5 % fast" the expected mean is 4725.
        EXPECT_NEAR(song.meanRate, c.bitRate * c.speed, c.bitRate * (0.001 + c.wow));
        if (c.wow != 0) {
            // A depth of 0.01 at 4500 bit/s swings the rate by up to 90 bit/s from end to end;
            // half of that, 45, must show in the measured rates.
            EXPECT_GT(song.highestRate - song.lowestRate, c.bitRate * c.wow);
        }
    }
}

// The channel with the signal is found, on either side, also when the other one carries music
// (a synthesizer sharing the sound card) louder than the signal.
TEST(TapeDecoder, FindsTheSignalChannel) {
    const std::vector<PianocorderFrame> frames = songFrames(100);
    std::vector<float> signal = impairments::renderTapeSignal(frames, 4500, RATE);
    std::vector<float> music(signal.size());
    for (size_t i = 0; i < music.size(); i++) {
        double t = static_cast<double>(i) / RATE;
        // A 440 Hz tone swelling at 3 Hz plus a steady 1100 Hz tone give a mean power of about
        // 0.1225 + 0.061 = 0.18.
        music[i] =
            static_cast<float>(0.7 * std::sin(2 * 3.14159265 * 440 * t) * std::sin(2 * 3.14159265 * 3 * t) +
                               0.35 * std::sin(2 * 3.14159265 * 1100 * t));
    }
    double musicPower = 0, signalPower = 0;
    for (size_t i = 0; i < signal.size(); i++) {
        musicPower += double(music[i]) * music[i];
        signalPower += double(signal[i]) * signal[i];
    }
    // This checks the premise of the test: were the music the weaker channel, a decoder that just
    // took the loudest channel would pass.
    ASSERT_GT(musicPower, signalPower);
    for (int side : {0, 1}) {
        // The signal sits at index 1 and is swapped to index 0 for side 0, so side is the channel
        // number the decoder has to report.
        std::vector<const float *> channels = {music.data(), signal.data()};
        if (side == 0)
            std::swap(channels[0], channels[1]);
        TapeDecoding decoding = TapeDecoder().decode(channels, signal.size(), RATE);
        EXPECT_EQ(decoding.channel, side);
        ASSERT_EQ(decoding.songs.size(), 1u);
        EXPECT_TRUE(sameFrames(decoding.songs[0].frames, frames));
    }
}

TEST(TapeDecoder, SilenceSeparatesSongs) {
    std::vector<PianocorderFrame> first = songFrames(80, 1), second = songFrames(120, 2);
    std::vector<float> signal = impairments::renderTapeSignal(first, 4500, RATE);
    signal.insert(signal.end(), static_cast<size_t>(1.5 * RATE), 0.0f);
    // The second song runs at a different bit rate, so the check on its meanRate shows that the
    // rate is measured per song and not carried over from the first.
    std::vector<float> more = impairments::renderTapeSignal(second, 4600, RATE);
    signal.insert(signal.end(), more.begin(), more.end());
    TapeDecoding decoding = decodeMono(signal);
    ASSERT_EQ(decoding.songs.size(), 2u);
    EXPECT_TRUE(sameFrames(decoding.songs[0].frames, first));
    EXPECT_TRUE(sameFrames(decoding.songs[1].frames, second));
    EXPECT_NEAR(decoding.songs[1].meanRate, 4600, 5);
    // Of the 1.5 seconds of silence at least 1.4 must lie between the songs, which leaves 0.1
    // seconds for inexact edges.
    EXPECT_GT(decoding.songs[1].startSeconds, decoding.songs[0].endSeconds + 1.4);
}

// Hiss before the signal (a tape's leader) is no part of the song, however long it lasts; a click
// in the silence between songs parts nothing and adds nothing.
TEST(TapeDecoder, HissBeforeTheSignalAndClicksBetweenSongsAreLeftOut) {
    std::vector<PianocorderFrame> first = songFrames(150, 1), second = songFrames(100, 2);
    std::mt19937 random(9);
    std::normal_distribution<float> hiss(0, 0.01f);
    // The leaders run from less than two frames (0.05 s) to longer than the first song, which has
    // 166 frames or about 4.7 seconds.
    for (double leader : {0.05, 0.3, 3.0, 12.0}) {
        SCOPED_TRACE(leader);
        std::vector<float> signal(static_cast<size_t>(leader * RATE));
        for (float &sample : signal)
            sample = hiss(random);
        std::vector<float> song = impairments::renderTapeSignal(first, 4500, RATE);
        signal.insert(signal.end(), song.begin(), song.end());
        // The position is taken before the silence is added, so that the click can be placed one
        // second into it, at its middle.
        const size_t gapAt = signal.size();
        signal.insert(signal.end(), static_cast<size_t>(2 * RATE), 0.0f);
        signal[gapAt + static_cast<size_t>(RATE)] = 0.9f;
        song = impairments::renderTapeSignal(second, 4500, RATE);
        signal.insert(signal.end(), song.begin(), song.end());
        TapeDecoding decoding = decodeMono(signal);
        ASSERT_EQ(decoding.songs.size(), 2u);
        EXPECT_TRUE(sameFrames(decoding.songs[0].frames, first));
        EXPECT_TRUE(sameFrames(decoding.songs[1].frames, second));
        // The start may be off by 10 ms, well under one frame of 28 ms, so hiss taken for even a
        // single frame would fail here.
        EXPECT_NEAR(decoding.songs[0].startSeconds, leader, 0.01);
    }
}

// A noise burst and a dropout each lose the frames they cover, as blank frames counted where they
// happened; the frames after them are read again; no damaged frame passes as read.
TEST(TapeDecoder, DamagedStretchesBecomeCountedBlankFrames) {
    const std::vector<PianocorderFrame> frames = songFrames(400);
    std::vector<float> signal = impairments::renderTapeSignal(frames, 4500, RATE);
    const double frameSeconds = 128 / 4500.0;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1, 1);
    // The burst starts in the middle of frame 100 and lasts 0.03 s, about 1.05 frames, so it ends
    // within frame 101. The noise replaces the signal instead of being added to it.
    const size_t burstFrom = static_cast<size_t>(100.5 * frameSeconds * RATE);
    for (size_t i = burstFrom; i < burstFrom + static_cast<size_t>(0.03 * RATE); i++)
        signal[i] = noise(random);
    // The dropout starts at 250.2 frames and 0.1 s is about 3.5 frames, so it ends within frame
    // 253.
    impairments::dropout(signal, RATE, 250.2 * frameSeconds, 0.1);

    TapeDecoding decoding = decodeMono(signal);
    ASSERT_EQ(decoding.songs.size(), 1u);
    const DecodedTapeSong &song = decoding.songs[0];
    // Lost frames must hold their place, otherwise comparing by index below would call every later
    // frame wrong.
    ASSERT_EQ(song.frames.size(), frames.size());
    size_t wrong = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        if (std::memcmp(song.frames[i].bytes, frames[i].bytes, PianocorderFrame::SIZE) == 0)
            continue;
        wrong++;
        // Each range reaches one frame past the damage, which gives the decoder room to find its
        // place again.
        bool inBurst = i >= 100 && i <= 102, inDropout = i >= 250 && i <= 254;
        EXPECT_TRUE(inBurst || inDropout) << "frame " << i;
        EXPECT_EQ(std::memcmp(song.frames[i].bytes, PianocorderFrame::blank().bytes, PianocorderFrame::SIZE),
                  0)
            << "frame " << i << " is neither read nor blank";
    }
    // The damaged frames held random bytes, so a blank in their place differs from what was sent.
    // A frame counted as lost but equal to the sent one, or the reverse, breaks this equality.
    EXPECT_EQ(song.framesLost, wrong);
    EXPECT_EQ(song.framesRead + song.framesRepaired + song.framesLost, frames.size());
    ASSERT_EQ(song.losses.size(), 2u);
    EXPECT_EQ(song.losses[0].firstFrame, 100u);
    EXPECT_NEAR(song.losses[1].seconds, 250 * frameSeconds, frameSeconds);
}

// A frame whose closing bytes are off by one bit, between frames in place, is repaired (its closing
// byte restored); off by more it is lost.
TEST(TapeDecoder, DamagedClosingBytesAreRepairedOrLost) {
    struct Case {
        uint8_t closing;
        size_t repaired, lost;
    } cases[] = {{0xFC, 1, 0}, {0xF0, 0, 1}, {0x7D, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.closing));
        std::vector<PianocorderFrame> frames = songFrames(60);
        // Only the copy that is sent gets the damage; frames stays as the expected result, so a
        // repaired frame must come back with its original closing byte.
        std::vector<PianocorderFrame> sent = frames;
        sent[30].bytes[PianocorderFrame::END_MARK_BYTE] = c.closing;
        TapeDecoding decoding = decodeMono(impairments::renderTapeSignal(sent, 4500, RATE));
        ASSERT_EQ(decoding.songs.size(), 1u);
        const DecodedTapeSong &song = decoding.songs[0];
        EXPECT_EQ(song.framesRepaired, c.repaired);
        EXPECT_EQ(song.framesLost, c.lost);
        // A lost frame comes back blank as a whole, although its other bytes were sent undamaged.
        if (c.lost > 0)
            frames[30] = PianocorderFrame::blank();
        EXPECT_TRUE(sameFrames(song.frames, frames));
    }
}

TEST(TapeDecoder, NoSignalGivesNoSong) {
    std::vector<float> silence(48000, 0.0f), noise(48000);
    std::mt19937 random(5);
    std::normal_distribution<float> gauss(0, 0.3f);
    for (float &sample : noise)
        sample = gauss(random);
    for (const std::vector<float> *signal : {&silence, &noise})
        EXPECT_TRUE(decodeMono(*signal).songs.empty());
    // With no channels at all the decoder must return an empty result without touching a first
    // channel.
    EXPECT_TRUE(TapeDecoder().decode({}, 0, RATE).songs.empty());
}

} // namespace
