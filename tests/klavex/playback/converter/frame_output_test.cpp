// The pieces of the outgoing frame and block: the tape signal, volume and transposition, the
// BlockInfo, and the lyric phrases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "klavex/display/composer/led_composer.h"
#include "klavex/playback/converter/block_info.h"
#include "klavex/playback/converter/frame_adjust.h"
#include "klavex/playback/converter/lyric_step.h"
#include "klavex/playback/converter/tape_signal.h"
#include "klavex/playback/readers/song_reader.h"
#include "platform/timer/clock.h"
#include "runtime/dispatchcall.h"

namespace {

constexpr int SAMPLES_AT_4500 = 1365;

struct BitShape {
    int peak;       // largest magnitude
    int firstSign;  // sign at a quarter of the bit
    int secondSign; // sign at three quarters of the bit
};

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The right channel's samples of bit b in a block of n sample frames.
BitShape shapeOf(const std::vector<int16_t> &block, int n, int b) {
    int first = -1, last = -1;
    for (int u = 0; u < n; u++)
        if (u * 128 / n == b) {
            if (first < 0)
                first = u;
            last = u;
        }
    BitShape shape{0, 0, 0};
    for (int u = first; u <= last; u++)
        shape.peak = std::max(shape.peak, std::abs(static_cast<int>(block[2 * u + 1])));
    int length = last - first + 1;
    shape.firstSign = sign(block[2 * (first + length / 4) + 1]);
    shape.secondSign = sign(block[2 * (first + 3 * length / 4) + 1]);
    return shape;
}

// The tape signal of one frame from its definition, sample by sample: bit b covers the samples u
// with b n <= 128 u < (b + 1) n; a 1 bit is sin(256 pi u / n) x 8192, negated at polarity 1; a 0
// bit is sin(128 pi u / n) x 16384 with the sign that makes its half wave point the polarity's
// way, and turns the polarity over. The phase is reduced to one period first.
std::vector<int16_t> definedSignal(const PianocorderFrame &frame, int n, int &polarity, bool swapped) {
    std::vector<int16_t> block(2 * static_cast<size_t>(n), 0);
    const int channel = swapped ? 0 : 1;
    int64_t factor = 0;
    double amplitude = 0;
    for (int u = 0, b = -1; u < n; u++) {
        if (u * 128 / n != b) {
            b = u * 128 / n;
            if (frame.bit(b)) {
                factor = polarity == 0 ? 256 : -256;
                amplitude = 8192;
            } else {
                factor = ((polarity == 0) == (b % 2 == 0)) ? 128 : -128;
                amplitude = 16384;
                polarity ^= 1;
            }
        }
        int64_t steps = ((factor * u) % (2 * n) + 2 * n) % (2 * n);
        block[2 * static_cast<size_t>(u) + static_cast<size_t>(channel)] =
            static_cast<int16_t>(amplitude * std::sin(M_PI / n * static_cast<double>(steps)));
    }
    return block;
}

} // namespace

TEST(TapeSignal, BlankFrameAndPolarityCarriedToTheNextFrame) {
    TapeSignal signal;
    std::vector<int16_t> block(2 * SAMPLES_AT_4500, 77);
    signal.write(PianocorderFrame::blank(), block.data(), SAMPLES_AT_4500, false);
    for (int u = 0; u < SAMPLES_AT_4500; u++)
        ASSERT_EQ(block[2 * u], 0) << "left channel at " << u;

    // Bits 0..119: half waves of amplitude 16384, alternating in sign.
    for (int b = 0; b < 120; b++) {
        BitShape shape = shapeOf(block, SAMPLES_AT_4500, b);
        EXPECT_GT(shape.peak, 15500) << b;
        EXPECT_LE(shape.peak, 16384) << b;
        int expected = b % 2 == 0 ? 1 : -1;
        EXPECT_EQ(shape.firstSign, expected) << b;
        EXPECT_EQ(shape.secondSign, expected) << b;
    }
    // 0xFD: six full periods of amplitude 8192, one half wave, one more full period (inverted by
    // the half wave before it).
    for (int b = 120; b < 128; b++) {
        BitShape shape = shapeOf(block, SAMPLES_AT_4500, b);
        if (b == 126) {
            EXPECT_GT(shape.peak, 15500);
            EXPECT_EQ(shape.firstSign, 1);
            EXPECT_EQ(shape.secondSign, 1);
            continue;
        }
        EXPECT_GT(shape.peak, 7000) << b;
        EXPECT_LE(shape.peak, 8192) << b;
        int expected = b < 126 ? 1 : -1;
        EXPECT_EQ(shape.firstSign, expected) << b;
        EXPECT_EQ(shape.secondSign, -expected) << b;
    }
    // 121 zero bits flipped the polarity an odd number of times.
    EXPECT_EQ(signal.polarity(), 1);
    signal.write(PianocorderFrame::blank(), block.data(), SAMPLES_AT_4500, false);
    EXPECT_EQ(shapeOf(block, SAMPLES_AT_4500, 0).firstSign, -1);
    EXPECT_EQ(shapeOf(block, SAMPLES_AT_4500, 1).firstSign, 1);
    EXPECT_EQ(signal.polarity(), 0);
}

// At a volume below full each sample is what the host's scaling would make of the signal at full
// volume: sample by sample and from the tables (a length met twice), in a writer made before the
// tables and in one made after them (the tables outlive their writer), on both channels.
TEST(TapeSignal, AVolumeScalesEverySampleAsTheHostWould) {
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[2] = 0x5A;
    frame.bytes[9] = 0xC3;
    for (int volume : {230, 100, 0}) {
        for (bool swapChannels : {false, true}) {
            SCOPED_TRACE(testing::Message() << "volume " << volume << (swapChannels ? ", swapped" : ""));
            TapeSignal full, scaled;
            for (int n : {SAMPLES_AT_4500 + 1, SAMPLES_AT_4500, SAMPLES_AT_4500, SAMPLES_AT_4500 + 1,
                          SAMPLES_AT_4500 + 1}) {
                std::vector<int16_t> expected(2 * static_cast<size_t>(n)), block(2 * static_cast<size_t>(n));
                full.write(frame, expected.data(), n, swapChannels);
                scaled.write(frame, block.data(), n, swapChannels, volume);
                for (int16_t &sample : expected)
                    sample = static_cast<int16_t>(sample * volume / 255);
                ASSERT_EQ(block, expected) << n;
            }
            TapeSignal later;
            later.write(frame, nullptr, 0, false);
            std::vector<int16_t> fromFull(2 * SAMPLES_AT_4500), fromLater(2 * SAMPLES_AT_4500);
            TapeSignal reference;
            reference.write(frame, fromFull.data(), SAMPLES_AT_4500, swapChannels);
            later.write(frame, fromLater.data(), SAMPLES_AT_4500, swapChannels, volume);
            TapeSignal::scale(fromFull.data(), 2 * SAMPLES_AT_4500, 1, volume);
            EXPECT_EQ(fromLater, fromFull);
        }
    }
}

TEST(TapeSignal, SwappedChannelsAndHalfSpeedLengths) {
    TapeSignal signal;
    // Twice the samples (half speed) still spread the 128 bits over the whole block.
    const int n = 2 * SAMPLES_AT_4500;
    std::vector<int16_t> block(2 * n, 77);
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[0] = 0xFF;
    signal.write(frame, block.data(), n, true);
    int lastNonZero = 0;
    for (int u = 0; u < n; u++) {
        ASSERT_EQ(block[2 * u + 1], 0) << "right channel at " << u;
        if (block[2 * u] != 0)
            lastNonZero = u;
    }
    EXPECT_GT(lastNonZero, n - 12);
    // Byte 0 all ones: full periods of amplitude 8192 over the first 8 bits.
    int peak = 0;
    for (int u = 0; u < n * 8 / 128; u++)
        peak = std::max(peak, std::abs(static_cast<int>(block[2 * u])));
    EXPECT_LE(peak, 8192);
    EXPECT_GT(peak, 8000);
}

TEST(TapeSignal, RepeatedLengthsGiveTheSameSamples) {
    // Two bytes of zeros flip the polarity an even number of times, so every frame starts alike;
    // the first is computed sine by sine, the later ones come from a table of the same sines.
    PianocorderFrame frame = PianocorderFrame::blank();
    std::memset(frame.bytes, 0xFF, sizeof frame.bytes);
    frame.bytes[4] = frame.bytes[9] = 0;
    TapeSignal signal;
    std::vector<int16_t> first(2 * SAMPLES_AT_4500), later(2 * SAMPLES_AT_4500);
    signal.write(frame, first.data(), SAMPLES_AT_4500, false);
    for (int i = 0; i < 3; i++) {
        signal.write(frame, later.data(), SAMPLES_AT_4500, false);
        ASSERT_EQ(later, first) << "frame " << i + 2;
    }
    EXPECT_EQ(signal.polarity(), 0);
}

TEST(TapeSignal, TablesHoldTheDefinedSamples) {
    // The writer meets the same length again and again and so takes its samples from tables. Odd
    // counts of 0 bits carry either polarity into the next frame, the frames hold all four waves
    // and every byte value, and the lengths are those of 44.1, 48 and 96 kHz (a bit is longer
    // than the writer's fixed-size copies at 96 kHz).
    const uint8_t patterns[][2] = {{0x5A, 0x00}, {0x80, 0x00}, {0xFF, 0x0F}, {0x01, 0x33}, {0x00, 0x00}};
    std::vector<PianocorderFrame> frames;
    for (const auto &pattern : patterns) {
        PianocorderFrame frame = PianocorderFrame::blank();
        frame.bytes[3] = pattern[0];
        frame.bytes[11] = pattern[1];
        frames.push_back(frame);
    }
    for (int j = 0; j < 17; j++) {
        PianocorderFrame frame;
        for (int i = 0; i < PianocorderFrame::SIZE; i++)
            frame.bytes[i] = static_cast<uint8_t>(j * PianocorderFrame::SIZE + i * 7);
        frames.push_back(frame);
    }
    for (int n : {1254, SAMPLES_AT_4500, 2731})
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(testing::Message() << n << " sample frames, swapped " << swapped);
            TapeSignal signal;
            int polarity = 0;
            std::vector<int16_t> block(2 * static_cast<size_t>(n));
            for (int round = 0; round < 3; round++)
                for (size_t f = 0; f < frames.size(); f++) {
                    signal.write(frames[f], block.data(), n, swapped);
                    ASSERT_EQ(block, definedSignal(frames[f], n, polarity, swapped))
                        << "round " << round << ", frame " << f;
                    ASSERT_EQ(signal.polarity(), polarity);
                }
        }
}

TEST(FrameAdjust, TranspositionShiftsTheEightyKeys) {
    PianocorderFrame frame = PianocorderFrame::blank();
    for (int note : {25, 64, 92, 93, 104})
        frame.setBit(PianocorderFrame::keyBit(note), true);
    frame.bytes[7] = 0xA5;
    frame.bytes[8] = 0xC3;
    PianocorderFrame up = frame;
    transposeKeys(up, 12);
    std::vector<int> pressed;
    for (int note = 25; note <= 104; note++)
        if (up.bit(PianocorderFrame::keyBit(note)))
            pressed.push_back(note);
    EXPECT_EQ(pressed, (std::vector<int>{37, 76, 104}));
    EXPECT_EQ(up.bytes[7], 0xA5);
    EXPECT_EQ(up.bytes[8], 0xC3);

    PianocorderFrame down = frame;
    transposeKeys(down, -12);
    pressed.clear();
    for (int note = 25; note <= 104; note++)
        if (down.bit(PianocorderFrame::keyBit(note)))
            pressed.push_back(note);
    EXPECT_EQ(pressed, (std::vector<int>{52, 80, 81, 92}));
    EXPECT_EQ(down.bytes[7], 0xA5);
    EXPECT_EQ(down.bytes[8], 0xC3);
}

struct VolumeCase {
    int code, fileOffset, volumeOffset, expected;
};

class FrameVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(FrameVolume, CodesFollowTheOffsetsAndKeepTheirNeighbours) {
    const VolumeCase &c = GetParam();
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[0] = 0xE0; // pedals and bit 2
    frame.bytes[8] = 0xE0; // split mode and bit 66
    frame.setBassVolume(c.code);
    frame.setTrebleVolume(c.code);
    applyFrameSongVolume(frame, c.fileOffset, c.fileOffset, c.volumeOffset);
    EXPECT_EQ(frame.bassVolume(), c.expected);
    EXPECT_EQ(frame.trebleVolume(), c.expected);
    EXPECT_EQ(frame.bytes[0] & 0xE0, 0xC0);
    EXPECT_EQ(frame.bytes[8] & 0xE0, 0xE0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameVolume,
                         ::testing::Values(VolumeCase{10, 0, 4, 14}, VolumeCase{10, 0, -16, 5},
                                           VolumeCase{10, 3, -16, 6}, VolumeCase{30, 0, 5, 31},
                                           VolumeCase{2, -5, 0, 0}, VolumeCase{0, -5, -8, 0},
                                           VolumeCase{31, 0, -32, 0}, VolumeCase{16, 0, 0, 16}));

TEST(BlockInfo, EntriesByNameWithoutRegardToCase) {
    std::unique_ptr<BlockInfo> info = BlockInfo::forConverterAudio();
    Dispatchable *object = info.get();
    EXPECT_EQ(dispatchCall<int32_t>(object, 200, -1), 3);
    EXPECT_STREQ(dispatchCall<const char *>(object, 100, nullptr, int32_t{0}), "srate");
    EXPECT_STREQ(dispatchCall<const char *>(object, 100, nullptr, int32_t{2}), "nch");
    EXPECT_STREQ(dispatchCall<const char *>(object, 100, nullptr, int32_t{3}), "");
    EXPECT_STREQ(dispatchCall<const char *>(object, 100, nullptr, int32_t{-1}), "");
    EXPECT_EQ(dispatchCall<int32_t>(object, 110, -1, int32_t{1}), 16);
    EXPECT_EQ(dispatchCall<int32_t>(object, 110, -1, int32_t{3}), 0);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, "SRATE"), 48000);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, "missing"), 0);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, "bPs"), 16);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, "Bpx"), 0);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, "s"), 0);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, ""), 0);

    EXPECT_EQ(dispatchSend(object, 10, "NCH", int32_t{1}), 1);
    EXPECT_EQ(dispatchSend(object, 10, "extra", int32_t{9}), 1);
    EXPECT_EQ(dispatchCall<int32_t>(object, 200, -1), 4);
    EXPECT_EQ(dispatchCall<int32_t>(object, 20, -1, "nch"), 1);
    EXPECT_STREQ(dispatchCall<const char *>(object, 100, nullptr, int32_t{2}), "nch");
    EXPECT_STREQ(dispatchCall<const char *>(object, 100, nullptr, int32_t{3}), "extra");
    EXPECT_EQ(dispatchSend(object, 999), 0);
}

namespace {

// A reader that delivers a fixed list of events at 1000 ticks per second.
class ListReader final : public SongReader {
  public:
    struct Item {
        uint32_t delta;
        uint8_t metaType;
        std::string text;
    };
    explicit ListReader(std::vector<Item> items) : items(std::move(items)) { currentTicksPerSecond = 1000; }
    ReaderResult open(const char *) override { return READER_OK; }
    void close() override {}
    ReaderResult rewind() override {
        next = 0;
        return READER_OK;
    }
    uint32_t ticksPerBeat() override { return 500; }
    void setTempoPercent(int32_t) override {}
    ReaderResult nextEvent(SongEvent &event) override {
        if (next >= items.size())
            return READER_END;
        const Item &item = items[next++];
        event = SongEvent{};
        event.kind = SONG_EVENT_META;
        event.deltaTicks = item.delta;
        event.status = item.metaType;
        event.data = reinterpret_cast<const uint8_t *>(item.text.data());
        event.length = static_cast<uint16_t>(item.text.size());
        return READER_OK;
    }
    int32_t progressPercent() override { return 0; }
    const char *title() override { return ""; }
    uint32_t durationMs() override { return 0; }
    const char *typeName() override { return "list"; }

  private:
    std::vector<Item> items;
    size_t next = 0;
};

} // namespace

TEST(LyricStep, PhrasesEndAtPunctuationSlashesAndLineBreaks) {
    ListReader reader({{100, META_TEXT, "@KMIDI KARAOKE FILE"},
                       {0, META_LYRIC, "ignored after the header"},
                       {200, META_TEXT, "\\Hel"},
                       {1000, META_TEXT, "lo__"},
                       {1000, META_TEXT, " world,"},
                       {3000, META_TEXT, "/Next line"},
                       {300, META_TEXT, " goes\ron"},
                       {300, META_TEXT, "tail"}});
    platform::FakeClock clock;
    LedComposer composer(clock, LedSharedState::process());
    composer.startSong("Title", "", "", "", true);
    LyricStep lyrics;
    lyrics.start(reader);

    // The header counts, so punctuation no longer ends a phrase: the first phrase runs to the
    // slash that starts the next line; underscores are spaces and runs of spaces collapse.
    lyrics.step(reader, composer, 28.4);
    EXPECT_EQ(lyrics.phrase(), "Hello world,");
    // It is due 300 ms in (less the first pause of 150 ms): it waits while frames pass, then the
    // next phrase is built in the frame that hands it over.
    int frames = 1;
    while (lyrics.phrase() == "Hello world," && frames < 100) {
        lyrics.step(reader, composer, 28.4);
        frames++;
    }
    EXPECT_EQ(lyrics.phrase(), "Next line goes");
    EXPECT_GE(frames, 150 / 28.4);
    EXPECT_LE(frames, 300 / 28.4 + 2);
}
