// Every MIDI file the conversion writes reads back whole, with the player's own reader and with an
// independent parser (python3-mido): real songs converted to Pianocorder songs and back, and frame
// songs at the edges (1 bit/s for days, the fastest rate, no frames, the roll types with extra
// instruments, the slowest and fastest tempo).
#include "klavex/playback/conversion/song_conversion.h"

#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/pianocorder_file.h"
#include "tests/runtime/test_host.h"
#include "tests/support/installed_songs.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using support::commandLines;

PianocorderFrame frameWithKeys(int firstKey, int keyCount) {
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[0] = 0x10; // a middle volume code in both halves
    frame.bytes[8] = 0x10;
    for (int key = firstKey; key < firstKey + keyCount && key < 80; key++)
        frame.setBit(PianocorderFrame::keyBit(PianocorderFrame::LOWEST_NOTE + key), true);
    return frame;
}

// frameCount frames, keys down in the first and last eight.
FrameSong keysAtBothEnds(int frameCount, int dataRate) {
    FrameSong song;
    song.dataRate = dataRate;
    for (int i = 0; i < frameCount; i++)
        song.frames.push_back(i < 8 || i >= frameCount - 8 ? frameWithKeys(30, 3)
                                                           : PianocorderFrame::blank());
    return song;
}

// Every frame changes every key: as many messages as a frame can give.
FrameSong everyKeyEveryFrame(int frameCount, int dataRate) {
    FrameSong song;
    song.dataRate = dataRate;
    for (int i = 0; i < frameCount; i++)
        song.frames.push_back(i % 2 == 0 ? frameWithKeys(0, 80) : PianocorderFrame::blank());
    return song;
}

FrameSong withExtras(uint8_t rollType) {
    FrameSong song = keysAtBothEnds(200, 4500);
    song.rollType = rollType;
    for (size_t i = 0; i < song.frames.size(); i += 3) {
        song.frames[i].bytes[1] = 0xFF; // roll type 8's drums
        song.frames[i].bytes[7] = 0xFF; // roll type 7's drums and 8's
        song.frames[i].bytes[11] = 0xFF;
        song.frames[i].bytes[13] = 0xFF; // roll type 7's channel 5 notes
        song.frames[i].setBit(66, true);
    }
    return song;
}

struct ReadBack {
    ReaderResult end = READER_OK;
    long notes = 0;
    double ms = 0;
};

ReadBack readWithThePlayer(const std::string &path) {
    ReadBack back;
    MidiFileReader reader;
    back.end = reader.open(path.c_str());
    if (back.end != READER_OK)
        return back;
    SongEvent event{};
    double rate = reader.ticksPerSecond();
    while ((back.end = reader.nextEvent(event)) == READER_OK) {
        back.ms += event.deltaTicks * 1000.0 / rate;
        rate = reader.ticksPerSecond();
        if (event.kind == SONG_EVENT_CHANNEL && (event.status & 0xF0) == 0x90 && event.length == 2 &&
            event.data[1] > 0)
            back.notes++;
    }
    return back;
}

class MidiReadBack : public ::testing::Test {
  protected:
    TestHost host;
    support::TemporaryFolder temporary{"midi-read-back"};
    void SetUp() override { host.install(); }
    std::string path(const std::string &name) const { return (temporary.folder() / name).string(); }
};

TEST_F(MidiReadBack, EveryWrittenFileReadsBackWithThePlayerAndWithMido) {
    struct Case {
        std::string name;
        FrameSong song;
        int tempo = 100;
    };
    std::vector<Case> cases = {
        {"slow-for-weeks", keysAtBothEnds(20000, 1)}, // 711 hours: ticks past 32 bits
        {"slow-at-a-tenth", keysAtBothEnds(600, 1), 10},
        {"fastest-rate", everyKeyEveryFrame(300, 65535), 200},
        {"no-rate", keysAtBothEnds(100, 0)},
        {"no-frames", FrameSong{}},
        {"roll-type-7", withExtras(ROLL_AMI_NICKELODEON)},
        {"roll-type-8", withExtras(ROLL_JAPANESE)},
    };
    // Real songs, through the piano's frames (all channels where none plays a piano).
    for (const std::string &file : support::installedMidiFiles()) {
        Case real{fs::path(file).filename().string(), {}};
        std::string error;
        ASSERT_TRUE(eventSongToFrames(file, 100, 0, real.song, error)) << error;
        if (real.song.frames.empty()) {
            ASSERT_TRUE(eventSongToFrames(file, 100, 0, real.song, error, 0xFFFF)) << error;
        }
        cases.push_back(std::move(real));
    }

    std::map<std::string, ReadBack> written;
    // The parser is slow: four at a time, a few files each (a few lines, written at once).
    std::string command = "printf '%s\\n'";
    for (size_t i = 0; i < cases.size(); i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = path(std::to_string(i) + ".mid");
        std::string error;
        ASSERT_TRUE(frameSongToMidiFile(c.song, c.tempo, 0, file, error)) << error;
        ReadBack back = readWithThePlayer(file);
        EXPECT_EQ(back.end, READER_END);
        written[file] = back;
        command += " '" + file + "'";
    }
    // The slowest song really lasts its 711 hours, less the pre-roll of four frames.
    EXPECT_NEAR(written[path("0.mid")].ms, (20000 - 3.5) * 128000.0, 1.0);

    command += " | xargs -P 4 -n 4 /usr/bin/python3 '" MIDO_SUMMARY_SCRIPT "'";
    if (!support::midoAvailable())
        GTEST_SKIP() << "/usr/bin/python3 with mido (python3-mido) is not available";
    size_t compared = 0;
    for (const std::string &line : commandLines(command)) {
        std::vector<std::string> fields;
        std::istringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        ASSERT_GE(fields.size(), 3u) << line;
        SCOPED_TRACE(fields[0]);
        ASSERT_EQ(fields[1], "ok") << line;
        ASSERT_EQ(fields.size(), 5u) << line;
        const ReadBack &back = written[fields[0]];
        EXPECT_NEAR(std::stod(fields[2]), back.ms, 2.0 + back.ms * 1e-9);
        EXPECT_EQ(std::stol(fields[3]), back.notes);
        compared++;
    }
    EXPECT_EQ(compared, cases.size());
}

} // namespace
