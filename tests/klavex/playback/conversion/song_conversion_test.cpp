// Songs converted to Pianocorder frames and back: what the piano plays keeps its keys and times.
#include "klavex/playback/conversion/song_conversion.h"

#include "klavex/playback/readers/midi_reader.h"
#include "tests/runtime/test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A channel message with two data bytes. ms counts from the start of the file and is not a delta.
struct MidiEvent {
    double ms;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// Every channel event of a MIDI file, at its time in milliseconds.
std::vector<MidiEvent> readMidiEvents(const std::string &path) {
    MidiFileReader reader;
    std::vector<MidiEvent> events;
    // A file that does not open gives the same empty list as one without events, so callers have
    // to check that they got something.
    if (reader.open(path.c_str()) != READER_OK)
        return events;
    double ms = 0;
    double rate = reader.ticksPerSecond();
    SongEvent event{};
    while (reader.nextEvent(event) == READER_OK) {
        // A delta is timed at the rate in force before its event, since a tempo event changes only
        // what follows it; that is why the rate is read again after the sum. At 960 ticks a
        // second, 240 ticks add 250 ms.
        ms += event.deltaTicks * 1000.0 / rate;
        rate = reader.ticksPerSecond();
        // Messages with one data byte, such as program changes, are left out, but their delta has
        // already been added, so later times stay right.
        if (event.kind == SONG_EVENT_CHANNEL && event.length >= 2)
            events.push_back({ms, event.status, event.data[0], event.data[1]});
    }
    return events;
}

// A note-on with velocity 0 is a release in MIDI and is no start. The order of the events is kept.
std::vector<MidiEvent> noteStarts(const std::vector<MidiEvent> &events) {
    std::vector<MidiEvent> starts;
    for (const MidiEvent &event : events)
        if ((event.status & 0xF0) == 0x90 && event.data2 > 0)
            starts.push_back(event);
    return starts;
}

// Counts the changes from up to down, with 64 and above as down. The values 0, 70, 127, 0, 64 give
// 2, because 127 finds the pedal already down. Channels are not told apart: they share one pedal
// state.
int pedalPresses(const std::vector<MidiEvent> &events, uint8_t controller) {
    int presses = 0;
    bool down = false;
    for (const MidiEvent &event : events)
        if ((event.status & 0xF0) == 0xB0 && event.data1 == controller) {
            bool now = event.data2 >= 64;
            presses += now && !down;
            down = now;
        }
    return presses;
}

// A byte-built format 1 file: 480 ticks a quarter, a tempo track, one track of notes and pedals.
struct SongBuilder {
    // tick is absolute and bytes holds the message without its delta, which trackBytes works out.
    // Events can therefore be added in any order of time.
    struct Timed {
        uint32_t tick;
        std::vector<uint8_t> bytes;
    };
    std::vector<Timed> tempoTrack, noteTrack;

    // The tempo goes out as three bytes, highest first, so it must stay below 2^24: 500000 is
    // written as 07 A1 20.
    void tempo(uint32_t tick, uint32_t microsecondsPerQuarter) {
        tempoTrack.push_back({tick,
                              {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsecondsPerQuarter >> 16),
                               static_cast<uint8_t>(microsecondsPerQuarter >> 8),
                               static_cast<uint8_t>(microsecondsPerQuarter)}});
    }
    // The release is stored right behind the strike even when later notes begin before it; the
    // sort in trackBytes puts it in its place.
    void note(uint32_t tick, uint32_t length, uint8_t key, uint8_t velocity) {
        noteTrack.push_back({tick, {0x90, key, velocity}});
        noteTrack.push_back({tick + length, {0x80, key, 0}});
    }
    void pedal(uint32_t tick, uint32_t length, uint8_t controller) {
        noteTrack.push_back({tick, {0xB0, controller, 127}});
        noteTrack.push_back({tick + length, {0xB0, controller, 0}});
    }

    // Appends the low size bytes of value, highest first, as MIDI files want them: 480 in two
    // bytes is 01 E0.
    static void put(std::vector<uint8_t> &out, uint32_t value, int size) {
        for (int i = size - 1; i >= 0; i--)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    // Takes the list by value, so sorting leaves the builder's own events alone and write can be
    // const.
    static std::vector<uint8_t> trackBytes(std::vector<Timed> events) {
        // The sort must be stable: events on one tick keep the order they were added in, so a
        // release added before the next strike of its key still comes first.
        std::stable_sort(events.begin(), events.end(),
                         [](const Timed &a, const Timed &b) { return a.tick < b.tick; });
        std::vector<uint8_t> body;
        uint32_t previous = 0;
        for (const Timed &event : events) {
            // The events are sorted by now, so this unsigned difference cannot wrap.
            uint32_t delta = event.tick - previous;
            previous = event.tick;
            // Deltas below 2^14: one or two bytes.
            if (delta >= 128)
                body.push_back(static_cast<uint8_t>(0x80 | (delta >> 7)));
            // The last byte of a delta has its top bit clear, the one before it has it set. A
            // delta of 200 becomes 81 48: 200 >> 7 is 1 and 200 & 0x7F is 0x48.
            body.push_back(static_cast<uint8_t>(delta & 0x7F));
            body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        }
        // The end-of-track event, with a delta of 0. It belongs to the body and so counts in the
        // track's length.
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<uint8_t> track = {'M', 'T', 'r', 'k'};
        // The length covers the body alone, without the tag and the length field itself.
        put(track, static_cast<uint32_t>(body.size()), 4);
        track.insert(track.end(), body.begin(), body.end());
        return track;
    }
    void write(const std::string &path) const {
        // A header of six bytes: format 1, two tracks, and the ticks per quarter that the next
        // line adds. The tempo track has to come first in format 1.
        std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2};
        put(bytes, 480, 2);
        for (const auto &track : {trackBytes(tempoTrack), trackBytes(noteTrack)})
            bytes.insert(bytes.end(), track.begin(), track.end());
        // The unnamed stream closes at the end of the statement, so the file can be read as soon
        // as write returns.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

class SongConversion : public ::testing::Test {
  protected:
    // The process number keeps test processes that run at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("conversion-" + std::to_string(::getpid()));
    TestHost host;
    void SetUp() override {
        host.install();
        fs::create_directories(folder);
    }
    // Tests in one process share the folder name, so removing the folder is what gives the next
    // test an empty one.
    void TearDown() override { fs::remove_all(folder); }
    std::string path(const std::string &name) const { return (folder / name).string(); }

    // Soft and loud strokes in both halves and around the split, under both pedals, with a tempo
    // change half way.
    std::string pedalSong() {
        SongBuilder song;
        song.tempo(0, 500000);
        // Tick 3840 is 4 seconds into the song; from there a quarter takes 400 ms where it took
        // 500.
        song.tempo(480 * 8, 400000);
        const uint8_t keys[] = {25, 40, 60, 64, 65, 66, 72, 90, 104};
        const uint8_t velocities[] = {36, 50, 75, 100, 127};
        uint32_t tick = 240;
        // The steps are 200, 290 and 380 ticks in turn, so the last note starts at tick 7690, well
        // past the tempo change. A key returns after nine notes, 2610 ticks later and with another
        // velocity, while no note lasts longer than 330 ticks: strokes of one key never overlap.
        for (int i = 0; i < 27; i++, tick += 200 + (i % 3) * 90)
            song.note(tick, 150 + (i % 4) * 60, keys[i % 9], velocities[i % 5]);
        song.note(1000, 300, 48, 80); // a chord
        song.note(1000, 300, 52, 80);
        song.note(1000, 300, 55, 80);
        // Two presses of controller 64 and one of 67, which overlaps both. The second press of 64
        // and the press of 67 are held across the tempo change.
        song.pedal(900, 1400, 64);
        song.pedal(3000, 900, 64);
        song.pedal(2000, 2500, 67);
        std::string file = path("pedals.mid");
        song.write(file);
        return file;
    }
};

// Round trip MIDI -> .pc -> MIDI: every note of the piano's range starts within one frame of its
// time, on its key (shifted by the transposition, at the converted tempo), and every pedal press
// comes back as one press. A key that the transposition moves into the other half of the keyboard
// is struck with that half's volume, and so with that volume's stroke length: up to three frames
// more or less.
TEST_F(SongConversion, RoundTripKeepsNoteStartsWithinOneFrame) {
    const std::string demo = std::string(STUDIO_EXAMPLES_DIR) + "/minuet";
    struct Case {
        std::string song;
        int tempo;
        int transpose;
        std::string notes; // the MIDI file with the song's notes, when the song is no MIDI file
    } cases[] = {
        {demo + ".mid", 100, 0, ""},
        {demo + ".mid", 150, 2, ""},
        {demo + ".mid", 80, -3, ""},
        {demo + ".esq", 100, 0, demo + ".mid"}, // the demo songs share one note list
        {pedalSong(), 100, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.song + " at " + std::to_string(c.tempo) + "%, " + std::to_string(c.transpose));
        std::string text;
        ASSERT_EQ(convertSong(c.song, path("song.pc"), c.tempo, c.transpose, text), SongToolsResult::ok)
            << text;
        // The way back uses 100 % and no transposition, so the case's own values are applied
        // exactly once.
        ASSERT_EQ(convertSong(path("song.pc"), path("back.mid"), 100, 0, text), SongToolsResult::ok) << text;

        std::vector<MidiEvent> original = readMidiEvents(c.notes.empty() ? c.song : c.notes);
        std::vector<MidiEvent> back = readMidiEvents(path("back.mid"));
        std::vector<MidiEvent> originalStarts, backStarts = noteStarts(back);
        std::vector<bool> crossesSplit;
        // A copy, since its key and time are changed below into the ones expected after the round
        // trip.
        for (MidiEvent start : noteStarts(original)) {
            int key = start.data1 + c.transpose;
            if (key < PianocorderFrame::LOWEST_NOTE || key > PianocorderFrame::HIGHEST_NOTE)
                continue;
            // The split lies between 64 and 65: a shift of 2 takes key 63 across it, but not key
            // 60.
            crossesSplit.push_back((start.data1 <= 64) != (key <= 64));
            start.data1 = static_cast<uint8_t>(key);
            // A faster tempo brings notes forward: at 150 %, a note at 3000 ms is expected at 2000
            // ms.
            start.ms = start.ms * 100.0 / c.tempo;
            originalStarts.push_back(start);
        }
        ASSERT_FALSE(originalStarts.empty());
        ASSERT_EQ(backStarts.size(), originalStarts.size());
        // A frame is 128 bits, 28.4 ms at 4500 bit/s. Notes that cross the split get four frames,
        // about 114 ms.
        const double frameMs = 128 * 1000.0 / 4500;
        // Notes are matched key by key, the nth stroke with the nth, because notes close together
        // may come back in another order.
        std::map<int, std::vector<double>> backByKey;
        for (const MidiEvent &start : backStarts)
            backByKey[start.data1].push_back(start.ms);
        std::map<int, size_t> used;
        for (size_t i = 0; i < originalStarts.size(); i++) {
            const MidiEvent &start = originalStarts[i];
            std::vector<double> &times = backByKey[start.data1];
            size_t &index = used[start.data1];
            // The totals are equal by now, so a note that came back on a wrong key leaves its own
            // key one time short and is caught here.
            ASSERT_LT(index, times.size()) << "key " << int(start.data1) << " at " << start.ms;
            EXPECT_NEAR(times[index], start.ms, crossesSplit[i] ? 4 * frameMs : frameMs)
                << "key " << int(start.data1);
            index++;
        }
        EXPECT_EQ(pedalPresses(back, 64), pedalPresses(original, 64));
        EXPECT_EQ(pedalPresses(back, 67), pedalPresses(original, 67));
    }
}

// The .pc made from a song carries the data rate and whole frames, each ending in the sync byte.
TEST_F(SongConversion, PianocorderSongHasHeaderAndFrames) {
    std::string text;
    ASSERT_EQ(convertSong(pedalSong(), path("song.pc"), 100, 0, text), SongToolsResult::ok) << text;
    FrameSong song;
    ASSERT_TRUE(readPianocorderFile(path("song.pc"), song, text)) << text;
    EXPECT_EQ(song.dataRate, 4500);
    // A 32-byte header and 16 bytes a frame, with nothing behind the last one: 100 frames would
    // make 1632 bytes.
    EXPECT_EQ(fs::file_size(path("song.pc")), 32 + 16 * song.frames.size());
    // Keeps the loop below from passing on too few frames. The last strike is about 7.2 seconds
    // in, some 250 frames.
    ASSERT_GT(song.frames.size(), 100u);
    for (const PianocorderFrame &frame : song.frames)
        ASSERT_EQ(frame.bytes[15], PianocorderFrame::END_MARK);
    // This is still convertSong's message: readPianocorderFile was given the same string for its
    // error and has to leave it alone on success.
    EXPECT_THAT(text, ::testing::HasSubstr(std::to_string(song.frames.size()) + " frames at 4500 bit/s"));
}

TEST_F(SongConversion, RequestsThatCannotBeDoneAreRefusedWithAReason) {
    std::string song = pedalSong();
    std::string text;
    // A valid frame song, so that the row converting it to x.pc can fail only for its output name.
    ASSERT_EQ(convertSong(song, path("song.pc"), 100, 0, text), SongToolsResult::ok);
    std::ofstream(path("notes.txt")) << "not a song\n";
    // Each row is wrong in one respect, and reason is a piece of text the message must contain to
    // name it.
    struct Case {
        std::string input, output;
        int tempo, transpose;
        SongToolsResult result;
        const char *reason;
    } cases[] = {
        {song, path("x.pc"), 9, 0, SongToolsResult::badRequest, "tempo"},
        {song, path("x.pc"), 201, 0, SongToolsResult::badRequest, "tempo"},
        {song, path("x.pc"), 100, 13, SongToolsResult::badRequest, "transposition"},
        {song, path("x.mid"), 100, 0, SongToolsResult::badRequest, ".pc"},
        {path("song.pc"), path("x.pc"), 100, 0, SongToolsResult::badRequest, ".mid"},
        {path("missing.mid"), path("x.pc"), 100, 0, SongToolsResult::cannotRead, "missing.mid"},
        {path("notes.txt"), path("x.pc"), 100, 0, SongToolsResult::notASong, "notes.txt"},
        {song, path("no folder/x.pc"), 100, 0, SongToolsResult::cannotWrite, "no folder/x.pc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input + " -> " + c.output);
        EXPECT_EQ(convertSong(c.input, c.output, c.tempo, c.transpose, text), c.result);
        EXPECT_THAT(text, ::testing::HasSubstr(c.reason));
    }
    // A refused request must leave no output behind. This relies on the folder being new for each
    // test.
    EXPECT_FALSE(fs::exists(path("x.pc")));
}

} // namespace
