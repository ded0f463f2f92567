// The playback converter driven through the dispatch convention by a recording host.
#include "converter_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "klavex/playback/converter/converter_factory.h"
#include "klavex/settings/settings.h"
#include "runtime/dispatchcall.h"

using ::testing::ElementsAre;

namespace {

std::vector<PianocorderFrame> framesWithKey(int count, int note) {
    std::vector<PianocorderFrame> frames(static_cast<size_t>(count), PianocorderFrame::blank());
    for (PianocorderFrame &frame : frames)
        frame.setBit(PianocorderFrame::keyBit(note), true);
    return frames;
}

bool isBlank(const PianocorderFrame &frame) {
    PianocorderFrame blank = PianocorderFrame::blank();
    return std::memcmp(frame.bytes, blank.bytes, 16) == 0;
}

int countNoteOns(const std::vector<std::string> &log) {
    int count = 0;
    for (const std::string &line : log)
        if (line.find("\t90 ") != std::string::npos)
            count++;
    return count;
}

// The printable display bytes of the frames, in order.
std::string displayedText(const std::vector<PianocorderFrame> &frames) {
    std::string shown;
    for (const PianocorderFrame &frame : frames)
        if (frame.bytes[1] >= 0x20 && frame.bytes[1] < 0x7F)
            shown.push_back(static_cast<char>(frame.bytes[1]));
    return shown;
}

} // namespace

// --- Messages ---

TEST_F(ConverterTest, AcceptsOnlyPlayableFiles) {
    std::string song = write("song.pc", pianocorderSong(numberedFrames(3)));
    std::string junk = write("junk.pc", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'});
    converterFor(junk);
    auto canConvert = [&](const std::string &name) {
        return dispatchCall<int32_t>(converter.get(), ConverterCode::canConvertFrom, -1,
                                     static_cast<Dispatchable *>(nullptr), name.c_str(), int32_t{0});
    };
    EXPECT_EQ(canConvert(song), 1);
    EXPECT_EQ(canConvert(junk), 0);
    // The junk file cannot be opened: no block, and the next call tries again.
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(call(), 0);
    EXPECT_TRUE(chunks.blocks.empty());
}

TEST_F(ConverterTest, SongInformationComesFromTheFile) {
    // Two seconds of music at 120 beats per minute.
    Bytes events = {0x00, 0x90, 60, 100, 0x8F, 0x00, 0x80, 60, 0};
    converterFor(write("song.mid", midiSong(events)));
    EXPECT_EQ(dispatchCall<int32_t>(converter.get(), ConverterCode::getInfos, -1,
                                    static_cast<Dispatchable *>(&trackInfo)),
              1);
    EXPECT_NEAR(trackInfo.lengthMs, 2000, 5);
}

// The length the host shows is the playing time: HalfSpeed doubles it in tape-signal output only.
TEST_F(ConverterTest, ReportedLengthIsThePlayingTime) {
    struct Case {
        const char *halfSpeed;
        const char *useHardware;
        int32_t lengthMs;
    } cases[] = {{"0", "0", 128001}, {"1", "0", 256002}, {"1", "1", 128001}};
    for (const Case &c : cases) {
        setSetting("HalfSpeed", c.halfSpeed);
        setSetting("UseHW", c.useHardware);
        converterFor(write("song.pc", pianocorderSong(numberedFrames(4500))));
        // Without a companion text the answer is 0, but the length is set.
        trackInfo.lengthMs = -1;
        dispatchCall<int32_t>(converter.get(), ConverterCode::getInfos, -1,
                              static_cast<Dispatchable *>(&trackInfo));
        EXPECT_EQ(trackInfo.lengthMs, c.lengthMs) << c.halfSpeed << c.useHardware;
    }
}

TEST_F(ConverterTest, FixedAnswers) {
    converterFor(path("none.pc"));
    Dispatchable *service = converter.get();
    EXPECT_EQ(dispatchCall<int32_t>(service, ConverterCode::getLatency, -5), 0);
    EXPECT_EQ(dispatchCall<int32_t>(service, ConverterCode::getPlacement, -5, "waveout"), -1);
    EXPECT_EQ(dispatchCall<int32_t>(service, ConverterCode::oneArgumentQuery, -5, int32_t{3}), 0);
    EXPECT_EQ(dispatchCall<int32_t>(service, ConverterCode::otherOneArgumentQuery, -5, int32_t{3}), 0);
    EXPECT_EQ(dispatchCall<int32_t>(service, ConverterCode::noArgumentQuery, -5), 0);
    EXPECT_EQ(dispatchSend(service, ConverterCode::setCoreToken, int32_t{42}), 1);
    EXPECT_EQ(dispatchSend(service, 9999), 0);
    Dispatchable *callback = dispatchCall<Dispatchable *>(service, ConverterCode::getCoreCallback, nullptr);
    ASSERT_NE(callback, nullptr);
    EXPECT_NE(callback, service);
    EXPECT_EQ(dispatchSend(callback, 5), 0);
}

struct OutputCase {
    const char *stored; // null: the item has no "Output" value
    const char *after;
    int writes;
};

class ConverterToTest : public ConverterTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(ConverterToTest, OutputSettingBecomesDirectSound) {
    HostItem *output = host.item(HOST_OUTPUT_CFGITEM_GUID);
    output->values.clear();
    if (GetParam().stored != nullptr)
        output->values["Output"] = GetParam().stored;
    converterFor(path("none.pc"));
    EXPECT_STREQ(dispatchCall<const char *>(converter.get(), ConverterCode::getConverterTo, nullptr), "PCM");
    EXPECT_EQ(output->setDataCalls, GetParam().writes);
    if (GetParam().after != nullptr) {
        EXPECT_EQ(output->values["Output"], GetParam().after);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, ConverterToTest,
                         ::testing::Values(OutputCase{"Wave writer", "DirectSound", 1},
                                           OutputCase{"DirectSound", "DirectSound", 0}, OutputCase{"", "", 0},
                                           OutputCase{nullptr, nullptr, 0}));

TEST_F(ConverterTest, SeekRequestsNeedAnOpenSong) {
    std::string song = write("song.pc", pianocorderSong(numberedFrames(10)));
    converterFor(song);
    EXPECT_EQ(coreEvent(900, 100), 1);
    ASSERT_EQ(call(), 1);
    EXPECT_EQ(coreEvent(900, -1), 1);
    EXPECT_EQ(coreEvent(900, 100), 0);
    EXPECT_EQ(coreEvent(700, 0), 0);
    EXPECT_EQ(coreEvent(800, 0), 0);
    EXPECT_EQ(coreEvent(123, 0), 0);
}

// --- Blocks ---

TEST_F(ConverterTest, HardwareBlocksAreThousandSilentSampleFrames) {
    setSetting("UseHW", "1");
    converterFor(write("song.pc", pianocorderSong(numberedFrames(3))));
    ASSERT_EQ(call(), 1);
    ASSERT_EQ(chunks.blocks.size(), 1u);
    const RecordedBlock &block = chunks.blocks[0];
    EXPECT_EQ(block.type, "PCM");
    EXPECT_EQ(block.rate, 48000);
    EXPECT_EQ(block.bits, 16);
    EXPECT_EQ(block.channels, 2);
    EXPECT_EQ(block.sampleFrames(), 1000);
    EXPECT_EQ(std::count(block.samples.begin(), block.samples.end(), 0), 2000);
    EXPECT_EQ(deviceFrames().size(), 1u);
}

TEST_F(ConverterTest, TapeBlocksFollowTheDataRateWithASilentLeftChannel) {
    converterFor(write("song.pc", pianocorderSong(framesWithKey(30, 60))));
    for (int i = 0; i < 9; i++)
        ASSERT_EQ(call(), 1);
    // 1365.33 sample frames per frame at 4500 bit/s: three frames take exactly 4096.
    int total = 0;
    for (const RecordedBlock &block : chunks.blocks) {
        EXPECT_TRUE(block.sampleFrames() == 1365 || block.sampleFrames() == 1366) << block.sampleFrames();
        total += block.sampleFrames();
        bool leftSilent = true, rightSounds = false;
        for (size_t i = 0; i < block.samples.size(); i += 2) {
            leftSilent = leftSilent && block.samples[i] == 0;
            rightSounds = rightSounds || block.samples[i + 1] != 0;
        }
        EXPECT_TRUE(leftSilent);
        EXPECT_TRUE(rightSounds);
    }
    EXPECT_EQ(total, 3 * 4096);
    EXPECT_TRUE(deviceFrames().empty());
}

TEST_F(ConverterTest, SwappedChannelsCarryTheSignalOnTheLeft) {
    setSetting("SwapChannels", "1");
    converterFor(write("song.pc", pianocorderSong(numberedFrames(3))));
    ASSERT_EQ(call(), 1);
    const RecordedBlock &block = chunks.blocks[0];
    bool rightSilent = true, leftSounds = false;
    for (size_t i = 0; i < block.samples.size(); i += 2) {
        leftSounds = leftSounds || block.samples[i] != 0;
        rightSilent = rightSilent && block.samples[i + 1] == 0;
    }
    EXPECT_TRUE(leftSounds);
    EXPECT_TRUE(rightSilent);
}

// --- Timing of the outputs ---

TEST_F(ConverterTest, PianoStartsInCall53AndMidiInCall71) {
    setSetting("UseHW", "1");
    setSetting("PCMIDIOut", "1");
    setSetting("DisplaySyncOffset", "1477");
    setSetting("MIDISyncOffset", "500");
    converterFor(write("song.pc", pianocorderSong(numberedFrames(200))));
    for (int i = 0; i < 52; i++)
        ASSERT_EQ(call(), 1);
    std::vector<PianocorderFrame> written = deviceFrames();
    ASSERT_EQ(written.size(), 52u);
    for (const PianocorderFrame &frame : written)
        EXPECT_TRUE(isBlank(frame));
    // Calls 53..57 send the five lead-in frames, then the song's frames come 52 calls after they
    // were made: song frame 0, made in call 6, goes out in call 58.
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(call(), 1);
    written = deviceFrames();
    for (int callNumber = 53; callNumber <= 57; callNumber++)
        EXPECT_TRUE(isBlank(written[static_cast<size_t>(callNumber - 1)])) << callNumber;
    for (int callNumber = 58; callNumber <= 62; callNumber++)
        EXPECT_EQ(frameNumber(written[static_cast<size_t>(callNumber - 1)]), callNumber - 58) << callNumber;

    // Song frame 0 presses its keys, made in call 6: the note-ons leave in call 76.
    converterFor(write("song.pc", pianocorderSong(framesWithKey(200, 60))));
    std::ofstream(path("midi.log"), std::ios::trunc).close();
    for (int i = 0; i < 75; i++)
        ASSERT_EQ(call(), 1);
    EXPECT_EQ(countNoteOns(midiLog()), 0);
    ASSERT_EQ(call(), 1);
    EXPECT_EQ(countNoteOns(midiLog()), 1);
}

// Hardware output at tempo 120 % and 90 %: the frame sequence the piano gets skips or repeats.
struct TempoCase {
    int tempo;
    const char *rate;
    int step;      // +2 for a skipped frame, 0 for a repeated one
    double period; // calls between two skips or repeats
};

class SkipRepeatTest : public ConverterTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(SkipRepeatTest, FramesAreSkippedOrRepeatedAtThePeriod) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    liveTempoPercent = GetParam().tempo;
    converterFor(write("song.pc", pianocorderSong(numberedFrames(400))));
    for (int i = 0; i < 320; i++)
        ASSERT_EQ(call(), 1);
    EXPECT_THAT(rateLog(), ElementsAre(std::string("rate 4500"), std::string("rate ") + GetParam().rate));

    std::vector<int> numbers;
    for (const PianocorderFrame &frame : deviceFrames())
        if (!isBlank(frame))
            numbers.push_back(frameNumber(frame));
    std::vector<size_t> events;
    for (size_t i = 1; i < numbers.size(); i++) {
        int step = numbers[i] - numbers[i - 1];
        if (step == 1)
            continue;
        EXPECT_EQ(step, GetParam().step) << "at " << i;
        events.push_back(i);
    }
    ASSERT_GE(events.size(), 10u);
    for (size_t i = 1; i < events.size(); i++) {
        size_t gap = events[i] - events[i - 1];
        EXPECT_TRUE(gap == static_cast<size_t>(GetParam().period) ||
                    gap == static_cast<size_t>(GetParam().period) + 1)
            << gap;
    }
    double mean =
        static_cast<double>(events.back() - events.front()) / static_cast<double>(events.size() - 1);
    EXPECT_NEAR(mean, GetParam().period, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Tempos, SkipRepeatTest,
                         ::testing::Values(TempoCase{120, "5000", 2, 12.5},
                                           TempoCase{90, "4375", 0, 4375.0 / 325}));

// Delays of 100 frames or more lose data but stay inside the rings.
TEST_F(ConverterTest, LongDelaysOverrunTheRingsSafely) {
    setSetting("UseHW", "1");
    setSetting("PCMIDIOut", "1");
    setSetting("DisplaySyncOffset", "4000");
    setSetting("MIDISyncOffset", "4000");
    setSetting("SongDelaySeconds", "0");
    converterFor(write("song.pc", pianocorderSong(framesWithKey(300, 60))));
    int delivered = playToEnd();
    // After the end delay the rings drain for one ring's length at most: delays this long never
    // reach the song's last frames.
    EXPECT_EQ(delivered, 5 + 300 + 2 * 35 + DelayRings::SIZE);
    std::vector<PianocorderFrame> written = deviceFrames();
    ASSERT_EQ(written.size(), static_cast<size_t>(delivered));
    for (const PianocorderFrame &frame : written)
        EXPECT_TRUE(isBlank(frame) || frame.bit(PianocorderFrame::keyBit(60)));
}

// Whatever the end delay, the song ends only after the piano was sent every frame of the song
// (52 frames behind at these offsets).
struct EndDelayCase {
    const char *seconds;
    int limit;        // calls made at most
    bool endsInLimit; // the song ends within them
};

class EndDelayTest : public ConverterTest, public ::testing::WithParamInterface<EndDelayCase> {};

TEST_P(EndDelayTest, SongEndsOnlyWhenTheRingsAreDrained) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "1477");
    setSetting("MIDISyncOffset", "500");
    setSetting("SongDelaySeconds", GetParam().seconds);
    converterFor(write("song.pc", pianocorderSong(numberedFrames(60))));
    int delivered = playToEnd(GetParam().limit);
    EXPECT_EQ(delivered < GetParam().limit, GetParam().endsInLimit) << delivered;
    std::vector<int> numbers;
    for (const PianocorderFrame &frame : deviceFrames())
        if (!isBlank(frame))
            numbers.push_back(frameNumber(frame));
    ASSERT_EQ(numbers.size(), 60u);
    EXPECT_EQ(numbers.back(), 59);
}

INSTANTIATE_TEST_SUITE_P(Delays, EndDelayTest,
                         ::testing::Values(EndDelayCase{"-2", 1000, true},
                                           EndDelayCase{"-100000", 1000, true},
                                           EndDelayCase{"99999999999", 1000, false}));

// An event song keeps its tempo's timing while the tape signal's rate moves to the song's rate
// after the open: its MIDI output starts as many calls in as with the interface, which takes the
// rate at once.
TEST_F(ConverterTest, EventSongTimingFollowsTheTempoWhileTheTapeRateMoves) {
    setSetting("Datarate", "5000");
    setSetting("DisplaySyncOffset", "600");
    setSetting("MIDISyncOffset", "0");
    liveTempoPercent = 50;
    auto callsUntilFirstNote = [this](const char *useHardware) {
        setSetting("UseHW", useHardware);
        std::ofstream(path("midi.log"), std::ios::trunc).close();
        converterFor(
            write("song.mid", midiSong({0x00, 0xC0, 40, 0x00, 0x90, 60, 100, 0x8F, 0x00, 0x80, 60, 0})));
        for (int calls = 1; calls <= 200; calls++) {
            if (call() != 1)
                break;
            if (countNoteOns(midiLog()) > 0)
                return calls;
        }
        return -1;
    };
    const int withInterface = callsUntilFirstNote("1");
    ASSERT_GT(withInterface, 0);
    EXPECT_NEAR(callsUntilFirstNote("0"), withInterface, 1);
}

// --- Positions and seeking ---

TEST_F(ConverterTest, PositionCountsFramesInHardwareOutputOnly) {
    setSetting("UseHW", "1");
    converterFor(write("song.pc", pianocorderSong(numberedFrames(50))));
    EXPECT_EQ(dispatchCall<int32_t>(converter.get(), ConverterCode::getPositionMs, 7), -1);
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(call(), 1);
    EXPECT_EQ(dispatchCall<int32_t>(converter.get(), ConverterCode::getPositionMs, 7), 284); // 10 x 28.44

    setSetting("UseHW", "0");
    converterFor(write("song.pc", pianocorderSong(numberedFrames(50))));
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(call(), 1);
    EXPECT_EQ(dispatchCall<int32_t>(converter.get(), ConverterCode::getPositionMs, 7), -1);
}

TEST_F(ConverterTest, SeekingAFrameSong) {
    setSetting("UseHW", "1");
    currentRollView.set(&rollView);
    converterFor(write("song.pc", pianocorderSong(numberedFrames(100))));
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(call(), 1);
    // 1000 ms at 4500 bit/s is frame 35.
    ASSERT_EQ(coreEvent(900, 1000), 0);
    ASSERT_EQ(call(), 1);
    EXPECT_TRUE(rollView.frames.back().seekHappened);
    EXPECT_EQ(frameNumber(rollView.frames.back().frame), 35);
    EXPECT_EQ(dispatchCall<int32_t>(converter.get(), ConverterCode::getPositionMs, 7), 1028);
    ASSERT_EQ(call(), 1);
    EXPECT_FALSE(rollView.frames.back().seekHappened);
    EXPECT_EQ(frameNumber(rollView.frames.back().frame), 36);

    // Beyond the end: the last frame, then the end of the data.
    ASSERT_EQ(coreEvent(900, 600000), 0);
    ASSERT_EQ(call(), 1);
    EXPECT_EQ(frameNumber(rollView.frames.back().frame), 99);
    ASSERT_EQ(call(), 1);
    EXPECT_TRUE(isBlank(rollView.frames.back().frame));

    converter.reset();
    EXPECT_EQ(rollView.clears, 1);
}

// --- Open ---

TEST_F(ConverterTest, DisplayBytesNarrowTheTempoRangeWhenAConsoleShowsThem) {
    setSetting("UseHW", "1");
    currentControlWindow.set(&window);
    std::vector<PianocorderFrame> frames = numberedFrames(20);
    frames[3].bytes[1] = 0x41;
    std::string song = write("song.pc", pianocorderSong(frames, 4000));

    liveTempoPercent = 150;
    converterFor(song);
    ASSERT_EQ(call(), 1);
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].message, 5745);
    EXPECT_EQ(window.posted[0].first, (10 << 16) | 200);
    EXPECT_EQ(window.posted[0].second, 0);
    EXPECT_EQ(liveTempoPercent.load(), 150);
    // 4000 x 150 % = 6000 bit/s: sent at the highest rate, skipping frames.
    EXPECT_THAT(rateLog(), ElementsAre("rate 4000", "rate 5000"));
    converter.reset();

    startConsole();
    std::ofstream(path("rates.log"), std::ios::trunc).close();
    converterFor(song);
    ASSERT_EQ(call(), 1);
    ASSERT_EQ(window.posted.size(), 2u);
    EXPECT_EQ(window.posted[1].first, (100 << 16) | 114);
    EXPECT_EQ(currentTempoRange.load(), (100 << 16) | 114); // for a window made later
    EXPECT_EQ(liveTempoPercent.load(), 114);
    // Within the range the rate follows the tempo without skipping: 4375 x 114 % = 4988 bit/s.
    EXPECT_THAT(rateLog(), ElementsAre("rate 4375", "rate 4988"));
}

struct PrefsCase {
    const char *label;
    bool storedTempo;
    int32_t tempo;
    bool storedTranspose;
    int32_t transpose;
    int32_t expectedTempo;
    int32_t expectedTranspose;
};

class SongPrefsTest : public ConverterTest, public ::testing::WithParamInterface<PrefsCase> {};

TEST_P(SongPrefsTest, RememberedPreferencesApplyWithinTheirRanges) {
    const PrefsCase &testCase = GetParam();
    setSetting("RememberSongPrefs", "1");
    std::string song = write("Song.PC", pianocorderSong(numberedFrames(20)));
    // A Pianocorder file's preferences are kept under its name alone.
    if (testCase.storedTempo)
        host.metadata[{"Song.PC", "TempoPercent"}] = testCase.tempo;
    if (testCase.storedTranspose)
        host.metadata[{"Song.PC", "TransposeOffset"}] = testCase.transpose;
    liveTempoPercent = 150;
    liveTransposeOffset = 5;
    converterFor(song);
    ASSERT_EQ(call(), 1);
    EXPECT_EQ(liveTempoPercent.load(), testCase.expectedTempo);
    EXPECT_EQ(liveTransposeOffset.load(), testCase.expectedTranspose);
    // The first frame writes both values back.
    EXPECT_EQ(host.metadata[std::make_pair(std::string("Song.PC"), std::string("TempoPercent"))],
              testCase.expectedTempo);
    EXPECT_EQ(host.metadata[std::make_pair(std::string("Song.PC"), std::string("TransposeOffset"))],
              testCase.expectedTranspose);
    // A change while playing is stored once.
    size_t writes = host.metadataWrites.size();
    liveTempoPercent = 120;
    ASSERT_EQ(call(), 1);
    ASSERT_EQ(call(), 1);
    ASSERT_EQ(host.metadataWrites.size(), writes + 1);
    EXPECT_EQ(host.metadataWrites.back(), std::make_pair(std::string("TempoPercent"), int32_t{120}));
}

INSTANTIATE_TEST_SUITE_P(Stored, SongPrefsTest,
                         ::testing::Values(PrefsCase{"nothing", false, 0, false, 0, 100, 0},
                                           PrefsCase{"valid", true, 130, true, -3, 130, -3},
                                           PrefsCase{"tempo too low", true, 5, true, 13, 100, 0},
                                           PrefsCase{"tempo too high", true, 250, true, -13, 100, 0}),
                         [](const auto &info) {
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(ConverterTest, InterfaceThatDoesNotOpenPausesTheHost) {
    setSetting("UseHW", "1");
    ::setenv("STUDIO_PIANOCORDER_DEVICE", path("missing/device").c_str(), 1);
    converterFor(write("song.pc", pianocorderSong(numberedFrames(20))));
    EXPECT_EQ(call(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Pianocorder interface error");
    EXPECT_EQ(boxes[0].flags, 0x30u);
    EXPECT_THAT(host.core.buttons, ElementsAre(2));
    EXPECT_THAT(host.core.seeks, ElementsAre(0));
    EXPECT_TRUE(chunks.blocks.empty());
}

TEST_F(ConverterTest, TapeSignalTurnsHostFadesOff) {
    setSetting("Volume", "180");
    HostItem *fades = host.item(HOST_FADING_CFGITEM_GUID);
    HostItem *crossfade = host.item(HOST_CROSSFADE_CFGITEM_GUID);
    HostItem *timing = host.item(HOST_CROSSFADE_TIMING_CFGITEM_GUID);
    host.core.volume = 99;
    converterFor(write("song.pc", pianocorderSong(numberedFrames(5))));
    ASSERT_EQ(call(), 1);
    for (const char *name :
         {"Use fades", "Fade on start enabled", "Fade on end of track enabled", "Fade on first start enabled",
          "Fade on stop/pause enabled", "Fade on seek enabled"})
        EXPECT_EQ(fades->values[name], "0") << name;
    EXPECT_EQ(crossfade->values["Enable crossfading"], "0");
    EXPECT_EQ(timing->values["Crossfade on next"], "27");
    EXPECT_THAT(host.core.volumesSet, ElementsAre(180));
    // Closing keeps the host's volume as the tape-signal volume.
    host.core.volume = 150;
    converter.reset();
    EXPECT_EQ(host.settings["Volume"], "150");
}

// An event song is sent at Datarate; a rate whose frames would not fit the block is clamped.
TEST_F(ConverterTest, EventSongRateIsClampedToFitTheBlock) {
    setSetting("Datarate", "1000");
    // One note, a quarter note long.
    Bytes events = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};
    converterFor(write("song.mid", midiSong(events)));
    ASSERT_EQ(call(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_NE(boxes[0].text.find("1501"), std::string::npos) << boxes[0].text;
    int delivered = playToEnd();
    EXPECT_GT(delivered, 0);
    for (const RecordedBlock &block : chunks.blocks)
        EXPECT_LE(block.sampleFrames(), 4096);
}

TEST_F(ConverterTest, EventSongNotesReachThePiano) {
    setSetting("UseHW", "1");
    currentRollView.set(&rollView);
    Bytes events = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0};
    converterFor(write("song.mid", midiSong(events)));
    int delivered = playToEnd();
    // Five lead-in frames, 17 frames of music (480 ticks at 960 per second), the encoder's tail of
    // 17 frames for the MIDI delay plus 4 x 35 end-delay frames, then the end delay itself.
    EXPECT_NEAR(delivered, 5 + 17 + (17 + 140) + 140, 1);
    bool pressed = false;
    for (const RollViewCall &made : rollView.frames)
        pressed = pressed || made.frame.bit(PianocorderFrame::keyBit(60));
    EXPECT_TRUE(pressed);
    bool sent = false;
    for (const PianocorderFrame &frame : deviceFrames())
        sent = sent || frame.bit(PianocorderFrame::keyBit(60));
    EXPECT_TRUE(sent);
}

// --- Thermal protection ---

struct ThermalCase {
    const char *label;
    bool protection;
    int startAgo; // LastStartTime, seconds before the song
    int stopAgo;  // LastStopTime, seconds before the song
    bool alert;
};

class ThermalTest : public ConverterTest, public ::testing::WithParamInterface<ThermalCase> {};

TEST_P(ThermalTest, LongPlayingPausesForCooling) {
    const ThermalCase &testCase = GetParam();
    const int now = 1767225600;
    setSetting("ThermalProtection", testCase.protection ? "1" : "0");
    setSetting("LastStartTime", std::to_string(now - testCase.startAgo));
    setSetting("LastStopTime", std::to_string(now - testCase.stopAgo));
    setSetting("SongDelaySeconds", "0");
    converterFor(write("song.pc", pianocorderSong(numberedFrames(10))));
    clock.setWallSeconds(now);
    ASSERT_EQ(call(), 1);
    clock.setWallSeconds(now + 30);
    playToEnd();
    EXPECT_EQ(host.settings["LastStopTime"], std::to_string(now + 30));
    if (testCase.alert) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Safety Alert");
        EXPECT_EQ(boxes[0].text, "Playback has been paused so that the Pianocorder can cool down.\r\n"
                                 "Please allow the system to cool for 10 minutes before resuming playback.");
        EXPECT_EQ(boxes[0].flags, 0x10u);
        EXPECT_THAT(host.core.buttons, ElementsAre(2));
        EXPECT_THAT(host.core.seeks, ElementsAre(0));
    } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(host.core.buttons.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pauses, ThermalTest,
                         ::testing::Values(ThermalCase{"an_hour_with_ten_minute_pauses", true, 3600, 600,
                                                       true},
                                           ThermalCase{"eleven_minute_pause_resets", true, 3600, 660, false},
                                           ThermalCase{"less_than_an_hour", true, 3500, 60, false},
                                           ThermalCase{"protection_off", false, 3600, 60, false},
                                           ThermalCase{"clock_set_back", true, 3600, -100, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- Live adjustments on the outgoing frame ---

TEST_F(ConverterTest, TranspositionVolumeAndSoftPedalReachTheFrame) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    setSetting("ForceSoftPedal", "1");
    std::vector<PianocorderFrame> frames = framesWithKey(20, 30);
    for (PianocorderFrame &frame : frames)
        frame.setBassVolume(10);
    liveTransposeOffset = 12;
    liveVolumeOffset = 4;
    converterFor(write("song.pc", pianocorderSong(frames)));
    for (int i = 0; i < 12; i++)
        ASSERT_EQ(call(), 1);
    PianocorderFrame last = deviceFrames().back();
    EXPECT_FALSE(last.bit(PianocorderFrame::keyBit(30)));
    EXPECT_TRUE(last.bit(PianocorderFrame::keyBit(42)));
    EXPECT_EQ(last.bassVolume(), 14);
    EXPECT_TRUE(last.bit(PianocorderFrame::SOFT_PEDAL_BIT));
}

TEST_F(ConverterTest, ComposedDisplayFillsByteOneAndFeedsTheConsole) {
    setSetting("UseHW", "1");
    setSetting("SuperscanMode", "1");
    SuperscanConsole &console = startConsole();
    converterFor(write("song.pc", pianocorderSong(numberedFrames(200))));
    // The remote's requests are taken one per frame, the information first.
    remoteInfoRequest = true;
    remoteUserTextRequest = true;
    ASSERT_EQ(call(), 1);
    EXPECT_FALSE(remoteInfoRequest.load());
    EXPECT_TRUE(remoteUserTextRequest.load());
    ASSERT_EQ(call(), 1);
    EXPECT_FALSE(remoteUserTextRequest.load());
    for (int i = 0; i < 198; i++)
        ASSERT_EQ(call(), 1);
    int shown = 0;
    for (const PianocorderFrame &frame : deviceFrames())
        shown += frame.bytes[1] != 0;
    EXPECT_GT(shown, 0);
    EXPECT_TRUE(console.isBusy());
    converter.reset();
    // Closing resets the console.
    EXPECT_FALSE(console.isBusy());
}

TEST_F(ConverterTest, SeekingAnEventSongRestartsItsNotes) {
    setSetting("UseHW", "1");
    currentRollView.set(&rollView);
    // Note 40 for the first half second, note 79 at 1.95 s (the event a seek to 1.9 s passes over),
    // note 80 from 2.0 s to 2.5 s.
    Bytes events = {0x00, 0x90, 40,   100,  0x83, 0x60, 0x80, 40,   0,    0x8A, 0x70, 0x90,
                    79,   100,  0x30, 0x90, 80,   100,  0x83, 0x60, 0x80, 80,   0};
    converterFor(write("song.mid", midiSong(events)));
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(call(), 1);
    ASSERT_TRUE(rollView.frames.back().frame.bit(PianocorderFrame::keyBit(40)));
    ASSERT_EQ(coreEvent(900, 1900), 0);
    ASSERT_EQ(call(), 1);
    EXPECT_TRUE(rollView.frames.back().seekHappened);
    EXPECT_EQ(dispatchCall<int32_t>(converter.get(), ConverterCode::getPositionMs, 7), 1928);
    size_t afterSeek = rollView.frames.size() - 1;
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(call(), 1);
    bool note40 = false, note80 = false;
    for (size_t i = afterSeek; i < rollView.frames.size(); i++) {
        note40 = note40 || rollView.frames[i].frame.bit(PianocorderFrame::keyBit(40));
        note80 = note80 || rollView.frames[i].frame.bit(PianocorderFrame::keyBit(80));
    }
    EXPECT_FALSE(note40);
    EXPECT_TRUE(note80);
}

// Note 40 at 0 s; the tempo drops from 120 to 30 beats per minute at 1.0 s, its own delta at the old
// tempo; note 80 one beat later, at 2.0 s. 480 ticks per beat; a frame is 128 bits at 4500 bit/s.
const Bytes TEMPO_DROP_SONG = {0x00, 0x90, 40,   100,  0x87, 0x40, 0xFF, 0x51, 0x03, 0x1E, 0x84,
                               0x80, 0x81, 0x70, 0x90, 80,   100,  0x81, 0x70, 0x80, 80,   0};
constexpr double FRAME_SECONDS = 128.0 / 4500.0;

// Index of the first roll-view frame from `from` on that holds the key down, or -1.
int firstFrameWithKey(const RecordingRollView &rollView, int note, size_t from) {
    for (size_t i = from; i < rollView.frames.size(); i++)
        if (rollView.frames[i].frame.bit(PianocorderFrame::keyBit(note)))
            return static_cast<int>(i);
    return -1;
}

// After a seek every channel goes on with the sound it had there: the last bank, program, volume,
// pan, expression and sustain before the target, banks before the program; the notes before the
// target are not played again. A piano channel's held pedal reaches the piano.
TEST_F(ConverterTest, SeekPlaysOnWithEachChannelsSoundAtTheTarget) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    setSetting("MIDISyncOffset", "0");
    // 480 ticks a beat at 120 beats a minute: 0xF0 ticks are a quarter of a second.
    Bytes events = {0x00, 0xB1, 0,    1,    0x00, 0xC1, 40,   0x00, 0xB1, 7,    90,   0x00, 0xB1,
                    10,   30,   0x00, 0xB1, 11,   100,  0x00, 0xB1, 64,   127,  0x00, 0x91, 60,
                    100,  0x00, 0xB0, 64,   127,  0x00, 0x90, 48,   100,  0x81, 0x70, 0x81, 60,
                    0,    0x00, 0x80, 48,   0,    0x81, 0x70, 0xB1, 7,    80,   0x8F, 0x00, 0x91,
                    62,   100,  0x83, 0x60, 0x81, 62,   0,    0x00, 0xB0, 64,   0};
    converterFor(write("song.mid", midiSong(events)));
    for (int i = 0; i < 30; i++) // 0.7 s into the song: the first half second has been sent
        ASSERT_EQ(call(), 1);
    std::ofstream(path("midi.log"), std::ios::trunc).close();
    const size_t framesBeforeSeek = deviceFrames().size();
    ASSERT_EQ(coreEvent(900, 1000), 0);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(call(), 1);

    std::vector<std::string> log = midiLog();
    auto indexOf = [&log](const std::string &bytes) {
        for (size_t i = 0; i < log.size(); i++)
            if (log[i].ends_with("\t" + bytes))
                return static_cast<int>(i);
        return -1;
    };
    for (const char *chased : {"B1 00 01", "C1 28", "B1 07 50", "B1 0A 1E", "B1 0B 64", "B1 40 7F"})
        EXPECT_GE(indexOf(chased), 0) << chased;
    EXPECT_LT(indexOf("B1 00 01"), indexOf("C1 28"));
    EXPECT_EQ(indexOf("B1 07 5A"), -1); // a volume that was changed again before the target
    for (const std::string &line : log)
        EXPECT_EQ(line.find("\t91 3C"), std::string::npos) << line;

    // The piano's sustain pedal, down at the target, goes down again.
    std::vector<PianocorderFrame> frames = deviceFrames();
    bool pedalDown = false;
    for (size_t i = framesBeforeSeek; i < frames.size(); i++)
        pedalDown = pedalDown || frames[i].bit(PianocorderFrame::SUSTAIN_PEDAL_BIT);
    EXPECT_TRUE(pedalDown);
}

// A seek back before a channel's first program change and volume gives it the sound it had at
// the start again.
TEST_F(ConverterTest, SeekBackBeforeTheFirstProgramGivesTheFirstSoundAgain) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    setSetting("MIDISyncOffset", "0");
    // A note on channel 2, then at a quarter of a second strings and a softer volume.
    Bytes events = {0x00, 0x91, 60, 100,  0x81, 0x70, 0xC1, 48,  0x00, 0xB1, 7,    60, 0x00,
                    0x81, 60,   0,  0x8F, 0x00, 0x91, 62,   100, 0x83, 0x60, 0x81, 62, 0};
    converterFor(write("song.mid", midiSong(events)));
    for (int i = 0; i < 30; i++)
        ASSERT_EQ(call(), 1);
    std::ofstream(path("midi.log"), std::ios::trunc).close();
    ASSERT_EQ(coreEvent(900, 100), 0);
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(call(), 1);
    std::vector<std::string> log = midiLog();
    auto sent = [&log](const std::string &bytes) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string &line) { return line.ends_with("\t" + bytes); });
    };
    EXPECT_TRUE(sent("C1 00"));
    EXPECT_TRUE(sent("B1 07 64"));
    EXPECT_FALSE(sent("C0 00")); // channel 1 was never given a sound
}

TEST_F(ConverterTest, SeekAcrossATempoChangePlaysOnAtTheNewTempo) {
    setSetting("UseHW", "1");
    currentRollView.set(&rollView);
    converterFor(write("song.mid", midiSong(TEMPO_DROP_SONG)));
    for (int i = 0; i < 10; i++) // past the blank lead-in frames
        ASSERT_EQ(call(), 1);
    // A seek to 0 plays note 40 again: the encoder's delay from a seek to the piano.
    ASSERT_EQ(coreEvent(900, 0), 0);
    size_t seekFrame = rollView.frames.size();
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(call(), 1);
    int delay = firstFrameWithKey(rollView, 40, seekFrame) - int(seekFrame);
    ASSERT_GE(delay, 0);

    ASSERT_EQ(coreEvent(900, 1500), 0);
    seekFrame = rollView.frames.size();
    for (int i = 0; i < 40; i++)
        ASSERT_EQ(call(), 1);
    // Half a second of song at 30 beats per minute is left before note 80.
    int noteFrame = firstFrameWithKey(rollView, 80, seekFrame);
    ASSERT_GE(noteFrame, 0);
    EXPECT_NEAR(noteFrame - int(seekFrame) - delay, 0.5 / FRAME_SECONDS, 1.0);
}

TEST_F(ConverterTest, LiveTempoChangeKeepsAFetchedTempoEventWaitingAtTheOldTempo) {
    setSetting("UseHW", "1");
    currentRollView.set(&rollView);
    const int leadIn = 5; // blank frames before the song's first
    converterFor(write("song.mid", midiSong(TEMPO_DROP_SONG)));
    const int changeFrame = 20; // 0.43 s into the song: the tempo event is fetched, its delta running
    for (int i = 0; i < changeFrame; i++)
        ASSERT_EQ(call(), 1);
    liveTempoPercent = 50;
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(call(), 1);
    // Note 40, at 0 s, shows the encoder's delay to the piano.
    int delay = firstFrameWithKey(rollView, 40, 0) - leadIn;
    ASSERT_GE(delay, 0);
    // At half speed the rest of the first second takes twice as long, and so does the beat after it.
    double songSecondsAtChange = (changeFrame - leadIn) * FRAME_SECONDS;
    double expected = changeFrame + delay + (2.0 * (1.0 - songSecondsAtChange) + 2.0) / FRAME_SECONDS;
    EXPECT_NEAR(firstFrameWithKey(rollView, 80, 0), expected, 1.0);
}

TEST_F(ConverterTest, LyricsReachTheDisplay) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    // Three syllables half a second apart, sung as one phrase, then a note two seconds later so
    // that the song lasts.
    Bytes events = {0x00, 0xFF, 0x05, 0x03, 'H',  'e',  'l',  0x83, 0x60, 0xFF, 0x05, 0x02,
                    'l',  'o',  0x83, 0x60, 0xFF, 0x05, 0x07, ' ',  'w',  'o',  'r',  'l',
                    'd',  '.',  0x8F, 0x00, 0x90, 60,   100,  0x83, 0x60, 0x80, 60,   0};
    converterFor(write("song.kar", midiSong(events)));
    for (int i = 0; i < 150; i++)
        ASSERT_EQ(call(), 1);
    const std::string shown = displayedText(deviceFrames());
    EXPECT_NE(shown.find("Hello world."), std::string::npos) << shown;
}

// A line break ends a phrase; the lyrics go on with the text after it.
TEST_F(ConverterTest, LyricsGoOnAfterALineBreak) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    // Syllables half a second apart: "Hello you", a line break, "and also.", then a note. Both
    // phrases are shown: the first is sung over the time up to its line break.
    Bytes events = {0x00, 0xFF, 0x05, 0x03, 'H',  'e',  'l',  0x83, 0x60, 0xFF, 0x05, 0x03, 'l', 'o',
                    ' ',  0x83, 0x60, 0xFF, 0x05, 0x08, 'y',  'o',  'u',  '\r', 'a',  'n',  'd', ' ',
                    0x83, 0x60, 0xFF, 0x05, 0x02, 'a',  'l',  0x83, 0x60, 0xFF, 0x05, 0x03, 's', 'o',
                    '.',  0x8F, 0x00, 0x90, 60,   100,  0x83, 0x60, 0x80, 60,   0};
    converterFor(write("song.kar", midiSong(events)));
    for (int i = 0; i < 250; i++)
        ASSERT_EQ(call(), 1);
    const std::string shown = displayedText(deviceFrames());
    EXPECT_NE(shown.find("Hello you"), std::string::npos) << shown;
    EXPECT_NE(shown.find("and also."), std::string::npos) << shown;
}

// Lyric events that end in a carriage return, as karaoke files write them: every line is shown,
// sung over the time from its first syllable to its last.
TEST_F(ConverterTest, LinesEndingInACarriageReturnReachTheDisplay) {
    setSetting("UseHW", "1");
    setSetting("DisplaySyncOffset", "0");
    // Two lines of two syllables each, a second apart, then a note.
    Bytes events = {0x00, 0xFF, 0x05, 0x04, 'T',  'w',  'i',  'n',  0x87, 0x40, 0xFF, 0x05, 0x04,
                    'k',  'l',  'e',  '\r', 0x87, 0x40, 0xFF, 0x05, 0x03, 'l',  'i',  't',  0x87,
                    0x40, 0xFF, 0x05, 0x09, 't',  'l',  'e',  ' ',  's',  't',  'a',  'r',  '\r',
                    0x8F, 0x00, 0x90, 60,   100,  0x83, 0x60, 0x80, 60,   0};
    converterFor(write("song.kar", midiSong(events)));
    for (int i = 0; i < 250; i++)
        ASSERT_EQ(call(), 1);
    const std::string shown = displayedText(deviceFrames());
    EXPECT_NE(shown.find("Twinkle"), std::string::npos) << shown;
    EXPECT_NE(shown.find("little star"), std::string::npos) << shown;
}

// The lyrics keep step with the music at every tempo: a phrase sung with a note reaches the
// display as many frames before that note's keys as at 100 %.
class LyricTempoTest : public ConverterTest, public ::testing::WithParamInterface<int> {
  protected:
    // Frames from the display's first letter of the phrase to the note sung with it.
    int lyricLead(int tempo) {
        setSetting("UseHW", "1");
        setSetting("DisplaySyncOffset", "0");
        liveTempoPercent = tempo;
        // A tempo event, six seconds of a held note (the song's announcement is over by then),
        // then "Hello world." sung a second a syllable from the next note on.
        Bytes events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 55,   100,  0xAD, 0x00,
                        0x80, 55,   0,    0x00, 0xFF, 0x05, 0x03, 'H',  'e',  'l',  0x00, 0x90, 60,
                        100,  0x87, 0x40, 0xFF, 0x05, 0x02, 'l',  'o',  0x87, 0x40, 0xFF, 0x05, 0x07,
                        ' ',  'w',  'o',  'r',  'l',  'd',  '.',  0x8F, 0x00, 0x80, 60,   0};
        std::ofstream(path("device.bin"), std::ios::trunc).close();
        converterFor(write("song.kar", midiSong(events)));
        for (int i = 0; i < 1500 && call() == 1; i++) {
        }
        const std::vector<PianocorderFrame> frames = deviceFrames();
        int noteFrame = -1, lyricFrame = -1;
        for (size_t i = 0; i < frames.size(); i++) {
            if (noteFrame < 0 && frames[i].bit(PianocorderFrame::keyBit(60)))
                noteFrame = static_cast<int>(i);
            if (lyricFrame < 0 && frames[i].bytes[1] == 'H')
                lyricFrame = static_cast<int>(i);
        }
        EXPECT_GE(noteFrame, 0) << tempo;
        EXPECT_GE(lyricFrame, 0) << tempo;
        return noteFrame - lyricFrame;
    }
};

TEST_P(LyricTempoTest, LyricsKeepStepWithTheMusic) {
    const int leadAtFullTempo = lyricLead(100);
    EXPECT_NEAR(lyricLead(GetParam()), leadAtFullTempo, 2) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Tempos, LyricTempoTest, ::testing::Values(50, 150, 200));

TEST_F(ConverterTest, FactoryMakesOneConverterPerRequest) {
    ConverterFactory factory;
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::getServiceType, 0), ServiceType::conv);
    EXPECT_STREQ(dispatchCall<const char *>(&factory, ServiceFactoryCode::getServiceName, nullptr),
                 "Pianocorder to PCM converter service");
    Dispatchable *first = dispatchCall<Dispatchable *>(&factory, ServiceFactoryCode::getInterface, nullptr);
    Dispatchable *second = dispatchCall<Dispatchable *>(&factory, ServiceFactoryCode::getInterface, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::releaseInterface, 0, first), 1);
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::releaseInterface, 0, first), 0);
    EXPECT_STREQ(dispatchCall<const char *>(second, ConverterCode::getConverterTo, nullptr), "PCM");
    EXPECT_EQ(dispatchCall<int32_t>(&factory, ServiceFactoryCode::releaseInterface, 0, second), 1);
}

TEST_F(ConverterTest, FailedInterfaceWriteEndsTheSong) {
    setSetting("UseHW", "1");
    // Every write to this device fails.
    ::setenv("STUDIO_PIANOCORDER_DEVICE", "/dev/full", 1);
    converterFor(write("song.pc", pianocorderSong(numberedFrames(20))));
    EXPECT_EQ(call(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error sending data to ZT-3");
    EXPECT_EQ(boxes[0].caption, "Pianocorder interface error");
    EXPECT_TRUE(chunks.blocks.empty());
}

TEST_F(ConverterTest, BusyConsoleKeepsTheSongAlive) {
    setSetting("SongDelaySeconds", "0");
    SuperscanConsole &console = startConsole();
    converterFor(write("song.pc", pianocorderSong(numberedFrames(10))));
    // Lead-in, the song and 2 seconds of end delay, then as long as the console has bytes to show.
    for (int i = 0; i < 5 + 10 + 70 + 50; i++)
        ASSERT_EQ(call(), 1) << i;
    console.reset();
    EXPECT_EQ(call(), 0);
}

TEST_F(ConverterTest, PianocorderMidiOutputSilencesTheTapeSignal) {
    setSetting("PCMIDIOut", "1");
    converterFor(write("song.pc", pianocorderSong(framesWithKey(10, 60))));
    for (int i = 0; i < 6; i++)
        ASSERT_EQ(call(), 1);
    for (const RecordedBlock &block : chunks.blocks) {
        EXPECT_TRUE(block.sampleFrames() == 1365 || block.sampleFrames() == 1366);
        EXPECT_EQ(std::count(block.samples.begin(), block.samples.end(), 0),
                  static_cast<std::ptrdiff_t>(block.samples.size()));
    }
}

TEST_F(ConverterTest, ChangedTempoOrVolumeIsLoggedWhenTheSongCloses) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::ofstream("pc_tempos.txt").close();
    std::string song = write("song.pc", pianocorderSong(numberedFrames(10)));

    converterFor(song);
    ASSERT_EQ(call(), 1);
    converter.reset(); // unchanged: nothing logged
    converterFor(song);
    ASSERT_EQ(call(), 1);
    liveTempoPercent = 120;
    liveVolumeOffset = -4;
    converter.reset();

    std::ifstream log("pc_tempos.txt");
    std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    std::filesystem::current_path(previous);
    EXPECT_EQ(content, "file:" + song + "|120|-4\n");
}

// The software synthesizer shares the audio output with the tape signal, so its MIDI sound is
// panned to the channel without the signal; any other device is left in the centre.
TEST_F(ConverterTest, SoftwareSynthesizerIsPannedAwayFromTheTapeSignal) {
    ::setenv("STUDIO_MIDI_OUTS", "FLUID Synth (1234):Synth input port (1234:0);Synth", 1);
    struct Case {
        const char *device;
        const char *swap;
        const char *pianocorderMidiOut;
        const char *expectedPan;
    };
    const Case cases[] = {
        {"FLUID Synth", "0", "0", "B0 0A 00"},
        {"FLUID Synth", "1", "0", "B0 0A 7F"},
        {"FLUID Synth", "0", "1", "B0 0A 40"},
        {"Synth", "0", "0", "B0 0A 40"},
    };
    for (const Case &c : cases) {
        setSetting("MIDIOutDevName", c.device);
        setSetting("SwapChannels", c.swap);
        setSetting("PCMIDIOut", c.pianocorderMidiOut);
        std::ofstream(path("midi.log"), std::ios::trunc).close();
        converterFor(write("song.pc", pianocorderSong(numberedFrames(10))));
        ASSERT_EQ(call(), 1) << c.device;
        std::vector<std::string> log = midiLog();
        bool panned = false;
        for (const std::string &line : log)
            if (line.find(std::string("\t") + c.expectedPan) != std::string::npos)
                panned = true;
        EXPECT_TRUE(panned) << c.device << " swap " << c.swap << " PCMIDIOut " << c.pianocorderMidiOut;
    }
}
