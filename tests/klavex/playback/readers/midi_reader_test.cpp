// The Standard MIDI file reader: opening rules, merging, timing, muting, seeking, damage.
#include "klavex/playback/readers/midi_reader.h"

#include "tests/klavex/playback/readers/delivered_events.h"
#include "tests/klavex/playback/readers/merged_walk_check.h"
#include "tests/klavex/playback/readers/song_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <vector>

namespace {

class MidiReaderTest : public ::testing::Test {
  protected:
    ReaderResult openBytes(const Bytes &bytes) {
        return reader.open(folder.write("song.mid", bytes).c_str());
    }

    TempFolder folder;
    MidiFileReader reader;
};

TEST_F(MidiReaderTest, HeaderRules) {
    Bytes oneTrack = midiTrack(shortEvent(0, {0x90, 60, 100}) + endOfTrack(96));
    struct Case {
        const char *name;
        Bytes file;
        ReaderResult expected;
    };
    const Case cases[] = {
        {"division 23", midiHeader(0, 1, 23) + oneTrack, READER_WRONG_FORMAT},
        {"division 24", midiHeader(0, 1, 24) + oneTrack, READER_OK},
        {"division 32768", midiHeader(0, 1, 32768) + oneTrack, READER_OK},
        {"division 32769", midiHeader(0, 1, 32769) + oneTrack, READER_WRONG_FORMAT},
        {"time-code division", midiHeader(0, 1, 0xE728) + oneTrack, READER_WRONG_FORMAT},
        {"format 1", midiHeader(1, 1, 96) + oneTrack, READER_OK},
        {"format 2", midiHeader(2, 1, 96) + oneTrack, READER_UNSUPPORTED},
        {"header length 0", midiHeader(0, 1, 96, 0) + oneTrack, READER_OK},
        // A longer header chunk is skipped by its declared length.
        {"header length 10", midiHeader(0, 1, 96, 10) + Bytes{1, 2, 3, 4} + oneTrack, READER_OK},
        {"header length 10, track right after six", midiHeader(0, 1, 96, 10) + oneTrack, READER_DAMAGED},
        {"header longer than the file", midiHeader(0, 1, 96, 100) + oneTrack, READER_DAMAGED},
        {"wrong tag", textBytes("RIFF") + Bytes(10, 0) + oneTrack, READER_WRONG_FORMAT},
        {"shorter than a header", Bytes{'M', 'T', 'h', 'd', 0, 0}, READER_CANNOT_READ},
        {"shorter than a header, of another kind", textBytes("RIFF"), READER_CANNOT_READ},
        {"empty", Bytes{}, READER_CANNOT_READ},
        {"more tracks declared than present", midiHeader(1, 2, 96) + oneTrack, READER_DAMAGED},
        {"chunk tag wrong",
         midiHeader(0, 1, 96) + textBytes("MTrx") + Bytes(oneTrack.begin() + 4, oneTrack.end()),
         READER_DAMAGED},
        {"chunk longer than the file", midiHeader(0, 1, 96) + midiTrack(endOfTrack(), 100), READER_DAMAGED},
        {"chunk head cut off", midiHeader(0, 1, 96) + textBytes("MTrk") + Bytes{0, 0}, READER_DAMAGED},
        // The chunk walk comes before the format and division checks.
        {"format 2 with a bad chunk", midiHeader(2, 2, 96) + oneTrack, READER_DAMAGED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openBytes(c.file), c.expected);
    }
    EXPECT_EQ(reader.open(folder.path("missing.mid").c_str()), READER_CANNOT_OPEN);
    // A file too large to be read is still told from another kind of file by its header: the song
    // information then tries the other readers only for the other kind.
    for (const auto &[tag, expected] :
         {std::pair{"MThd", READER_OUT_OF_MEMORY}, std::pair{"RIFF", READER_WRONG_FORMAT}}) {
        SCOPED_TRACE(tag);
        const Bytes header = midiHeader(0, 1, 96);
        const std::string path =
            folder.write("large.mid", textBytes(tag) + Bytes(header.begin() + 4, header.end()));
        std::filesystem::resize_file(path, MAX_SONG_FILE_BYTES + 1);
        EXPECT_EQ(reader.open(path.c_str()), expected);
    }
}

TEST_F(MidiReaderTest, LongerHeaderChunkIsSkipped) {
    Bytes events = shortEvent(0, {0x90, 60, 100}) + shortEvent(96, {0x80, 60, 0}) + endOfTrack(96);
    ASSERT_EQ(openBytes(midiHeader(0, 1, 96, 12) + Bytes(6, 0xFF) + midiTrack(events)), READER_OK);
    EXPECT_EQ(reader.durationMs(), 1000u);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].data, (Bytes{60, 100}));
    EXPECT_EQ(got[1].status, 0x80);
}

TEST_F(MidiReaderTest, SystemMessagesTakeTheirDataBytesAndLeaveTheRunningStatus) {
    Bytes events = shortEvent(0, {0x90, 60, 100}) + shortEvent(10, {0xF1, 0x23}) // quarter frame
                   + shortEvent(10, {0xF2, 0x10, 0x20})                          // song position
                   + shortEvent(10, {0xF3, 5})                                   // song select
                   + shortEvent(10, {0xF6}) + shortEvent(10, {0xF8})             // none
                   + shortEvent(10, {61, 90})                                    // still 0x90
                   + endOfTrack(10);
    struct Expected {
        uint8_t status;
        Bytes data;
    };
    const Expected expected[] = {{0x90, {60, 100}}, {0xF1, {0x23}}, {0xF2, {0x10, 0x20}}, {0xF3, {5}},
                                 {0xF6, {}},        {0xF8, {}},     {0x90, {61, 90}},     {0x2F, {}}};
    std::string path = folder.write("song.mid", midiFile(0, 96, {events}));
    // Both duration scans (the per-track one, and the merged one a muted channel forces) agree.
    MidiFileReader walked;
    walked.muteChannel(15);
    ASSERT_EQ(walked.open(path.c_str()), READER_OK);
    ASSERT_EQ(reader.open(path.c_str()), READER_OK);
    EXPECT_EQ(reader.durationMs(), 365u); // 70 ticks at 192 per second
    EXPECT_EQ(walked.durationMs(), 365u);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].status, expected[i].status);
        EXPECT_EQ(got[i].data, expected[i].data);
        EXPECT_EQ(got[i].deltaTicks, i == 0 ? 0u : 10u);
    }
}

TEST_F(MidiReaderTest, ZeroTracksOpenEmpty) {
    ASSERT_EQ(openBytes(midiHeader(0, 0, 96)), READER_OK);
    EXPECT_EQ(reader.durationMs(), 0u);
    EXPECT_EQ(reader.progressPercent(), 0);
    SongEvent event;
    EXPECT_EQ(reader.nextEvent(event), READER_END);
    EXPECT_EQ(reader.nextEvent(event), READER_END);
}

TEST_F(MidiReaderTest, RunningStatusSurvivesMetaAndSysexAndDefaultsToNoteOn) {
    Bytes events = shortEvent(0, {60, 100}) // data byte first: Note On, channel 1
                   + shortEvent(0, {0xB3, 7, 90}) + metaEvent(0, 0x01, textBytes("hi")) + vlq(0) +
                   Bytes{0xF0, 3, 0x41, 0x10, 0xF7} + shortEvent(0, {10, 20}) // still 0xB3
                   + shortEvent(0, {0xC5, 12}) + shortEvent(0, {13})          // one data byte
                   + endOfTrack();
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].status, 0x90);
    EXPECT_EQ(got[0].data, (Bytes{60, 100}));
    EXPECT_EQ(got[2].kind, SONG_EVENT_META);
    EXPECT_EQ(got[2].data, textBytes("hi"));
    EXPECT_EQ(got[3].kind, SONG_EVENT_SYSEX);
    EXPECT_EQ(got[3].status, 0xF0);
    EXPECT_EQ(got[3].data, (Bytes{0x41, 0x10, 0xF7}));
    EXPECT_EQ(got[4].kind, SONG_EVENT_CHANNEL);
    EXPECT_EQ(got[4].status, 0xB3);
    EXPECT_EQ(got[4].data, (Bytes{10, 20}));
    EXPECT_EQ(got[6].status, 0xC5);
    EXPECT_EQ(got[6].data, (Bytes{13}));
    EXPECT_EQ(got[7].status, 0x2F);
}

TEST_F(MidiReaderTest, MergesTracksInTimeOrderWithTiesToTheLowerTrack) {
    // Track 0 at ticks 0, 100, 300; track 1 at 50, 100, 300.
    Bytes first = shortEvent(0, {0x90, 1, 1}) + shortEvent(100, {0x90, 2, 1}) +
                  shortEvent(200, {0x90, 3, 1}) + endOfTrack();
    Bytes second = shortEvent(50, {0x91, 11, 1}) + shortEvent(50, {0x91, 12, 1}) +
                   shortEvent(200, {0x91, 13, 1}) + endOfTrack(10);
    ASSERT_EQ(openBytes(midiFile(1, 100, {first, second})), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    struct Expected {
        uint8_t status;
        uint8_t note;
        uint32_t delta;
    };
    // At tick 300 track 0's note and its End of Track both come before track 1's note.
    const Expected expected[] = {{0x90, 1, 0},   {0x91, 11, 50}, {0x90, 2, 50}, {0x91, 12, 0},
                                 {0x90, 3, 200}, {0x2F, 0, 0},   {0x91, 13, 0}, {0x2F, 0, 10}};
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].status, expected[i].status);
        if (got[i].kind == SONG_EVENT_CHANNEL) {
            EXPECT_EQ(got[i].data[0], expected[i].note);
        }
        EXPECT_EQ(got[i].deltaTicks, expected[i].delta);
    }
    // 310 ticks at 120 beats per minute, 100 ticks per beat: 200 ticks per second.
    EXPECT_EQ(reader.durationMs(), 1550u);
    EXPECT_EQ(reader.progressPercent(), 100);
}

TEST_F(MidiReaderTest, MergeOrderMatchesASortOverManyTracks) {
    // Each event names its track and its place in it; deltas of one to three bytes, ties between
    // tracks, tracks of different lengths, running status and the odd text event mixed in.
    for (uint32_t trackTotal : {3u, 5u, 8u, 13u, 33u}) {
        SCOPED_TRACE(trackTotal);
        struct Placed {
            uint64_t tick;
            uint32_t track;
            uint32_t index;
        };
        std::vector<Placed> expected;
        Bytes file = midiHeader(1, static_cast<uint16_t>(trackTotal), 96);
        uint32_t seed = trackTotal;
        auto random = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (uint32_t track = 0; track < trackTotal; ++track) {
            Bytes events;
            uint64_t tick = 0;
            uint32_t eventTotal = 5 + random(40);
            for (uint32_t index = 0; index < eventTotal; ++index) {
                uint32_t choice = random(20);
                uint32_t delta = choice < 6 ? 0 : choice < 17 ? random(300) : 16000 + random(20000);
                tick += delta;
                uint8_t first = static_cast<uint8_t>(track);
                uint8_t second = static_cast<uint8_t>(index);
                if (choice == 0)
                    events = events + metaEvent(delta, 0x01, {first, second});
                else if (index > 0 && choice % 2 == 0)
                    events = events + shortEvent(delta, {first, second});
                else
                    events = events +
                             shortEvent(delta, {static_cast<uint8_t>(0xB0 | (track & 15)), first, second});
                expected.push_back({tick, track, index});
            }
            file = file + midiTrack(events + endOfTrack());
            expected.push_back({tick, track, eventTotal});
        }
        std::stable_sort(expected.begin(), expected.end(), [](const Placed &left, const Placed &right) {
            return left.tick != right.tick ? left.tick < right.tick : left.track < right.track;
        });
        ASSERT_EQ(openBytes(file), READER_OK);
        ReaderResult last;
        std::vector<Delivered> got = readAll(reader, &last);
        EXPECT_EQ(last, READER_END);
        ASSERT_EQ(got.size(), expected.size());
        uint64_t now = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            now += got[i].deltaTicks;
            EXPECT_EQ(now, expected[i].tick);
            if (got[i].status == 0x2F)
                continue;
            ASSERT_EQ(got[i].data.size(), 2u);
            EXPECT_EQ(got[i].data[0], expected[i].track);
            EXPECT_EQ(got[i].data[1], expected[i].index);
        }
        // The duration scan walks the same merged stream.
        EXPECT_EQ(reader.durationMs(), static_cast<uint32_t>(std::lround(double(now) * 1000.0 / 192.0)));
    }
}

TEST_F(MidiReaderTest, TempoChangesAndFormulas) {
    Bytes events = shortEvent(0, {0x90, 60, 1}) + setTempo(96, 500000) + setTempo(96, 1000000) +
                   shortEvent(96, {0x80, 60, 0}) + setTempo(0, 450000) + endOfTrack(96);
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 192.0);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[1].tempoMicros, 500000);
    EXPECT_DOUBLE_EQ(got[1].ticksPerSecond, 192.0); // 120 beats per minute, whole
    EXPECT_EQ(got[2].tempoMicros, 500000);          // the tempo before this event
    EXPECT_DOUBLE_EQ(got[2].ticksPerSecond, 96.0);
    EXPECT_EQ(got[3].tempoMicros, 1000000);
    // 133.33 beats per minute: the microsecond formula.
    EXPECT_DOUBLE_EQ(got[4].ticksPerSecond, 96.0 * 100 * 10000 / 450000);
    EXPECT_EQ(got[5].tempoMicros, 450000);
    // Every delta runs at the tempo before its event, a tempo event's own too: 500 + 500 + 1000 + 0 + 450.
    EXPECT_EQ(reader.durationMs(), 2450u);

    reader.setTempoPercent(200);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 2 * 96.0 * 100 * 10000 / 450000);
    for (int refused : {0, 1001, -5}) {
        reader.setTempoPercent(refused);
        EXPECT_EQ(reader.getTempoPercent(), 200) << refused;
    }
    // Rewinding keeps the percentage and goes back to 120 beats per minute.
    EXPECT_EQ(reader.rewind(), READER_OK);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 384.0);
}

TEST_F(MidiReaderTest, SetTempoEdgeValues) {
    // Tempo 0 counts as 1 microsecond per beat; a payload shorter than three bytes changes nothing.
    Bytes events = metaEvent(0, 0x51, {0x07, 0xA1}) + setTempo(0, 0) + endOfTrack(96);
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_DOUBLE_EQ(got[0].ticksPerSecond, 192.0);
    EXPECT_EQ(got[1].tempoMicros, 500000);
    EXPECT_EQ(got[2].tempoMicros, 1);
    EXPECT_DOUBLE_EQ(got[2].ticksPerSecond, 96.0 * 100 * 10000);
}

TEST_F(MidiReaderTest, MergeOrderHoldsOverBillionsOfTicks) {
    // At 1 microsecond per beat no delta reaches the one-day limit, so the song spans 2^32 ticks.
    const uint32_t slow = 0x0FFFFFFF;
    const uint32_t fast = 0x0FFFFFF0;
    Bytes first = setTempo(0, 1);
    Bytes second;
    std::vector<uint64_t> expected = {0};
    for (uint64_t k = 1; k <= 16; ++k) {
        first = first + shortEvent(slow, {0x90, 60, 1});
        second = second + shortEvent(fast, {0x91, 61, 1});
        expected.push_back(k * slow);
        expected.push_back(k * fast);
    }
    expected.push_back(16 * slow);
    expected.push_back(16 * fast);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(openBytes(midiFile(1, 96, {first + endOfTrack(), second + endOfTrack()})), READER_OK);
    std::vector<uint64_t> times;
    uint64_t now = 0;
    for (const Delivered &event : readAll(reader)) {
        now += event.deltaTicks;
        times.push_back(now);
    }
    EXPECT_EQ(times, expected);
}

TEST_F(MidiReaderTest, DurationAndTitleDoNotDependOnHowTheScanWalks) {
    // With a channel muted that no event uses, open walks the merged stream event by event; without,
    // it may take each track on its own. Both must agree. Every case has tracks of different
    // shapes: running status, system exclusive, names at and after tick 0, tempo at tick 0 in
    // more than one track, a dangling delta, a missing End of Track, a message cut by its chunk.
    const Bytes body = shortEvent(0, {0x90, 60, 1}) + shortEvent(200, {61, 1}) + vlq(0) +
                       Bytes{0xF0, 0x02, 0x7E, 0xF7} + shortEvent(20000, {0xB0, 64, 127}) +
                       shortEvent(7, {0xC0, 5});
    struct Case {
        const char *name;
        std::vector<Bytes> tracks;
        uint32_t durationMs;
    };
    const Case cases[] = {
        {"names and tempos at tick 0",
         {metaEvent(5, 0x03, textBytes("Late")) + body + endOfTrack(),
          setTempo(0, 400000) + metaEvent(0, 0x03, textBytes("Early")) + body + endOfTrack(300),
          setTempo(0, 450000) + metaEvent(0, 0x03, textBytes("Later")) + body + vlq(9)},
         // Track 1 ends last, at 20507 ticks (the dangling delta of track 2 does not count), at
         // 450000 microseconds per beat, the last tempo at tick 0, and 96 ticks per beat.
         96127},
        {"a tempo change after tick 0",
         {body + setTempo(10, 250000) + body + endOfTrack(), metaEvent(0, 0x03, textBytes("Song")) + body},
         0},
        {"a message cut by its chunk",
         {body + Bytes{0x00, 0x90, 60}, metaEvent(0, 0x03, Bytes{'A', 0, 'B'}) + body + endOfTrack(40)},
         0},
        {"nothing but names", {metaEvent(0, 0x03, {}), metaEvent(0, 0x03, textBytes("Second"))}, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Bytes file = midiHeader(1, static_cast<uint16_t>(test.tracks.size()), 96);
        for (const Bytes &events : test.tracks)
            file = file + midiTrack(events);
        std::string path = folder.write("song.mid", file);
        MidiFileReader quick;
        MidiFileReader walked;
        walked.muteChannel(15);
        ASSERT_EQ(quick.open(path.c_str()), READER_OK);
        ASSERT_EQ(walked.open(path.c_str()), READER_OK);
        EXPECT_EQ(quick.durationMs(), walked.durationMs());
        if (test.durationMs) {
            EXPECT_EQ(quick.durationMs(), test.durationMs);
        }
        ASSERT_EQ(quick.title() != nullptr, walked.title() != nullptr);
        if (quick.title()) {
            EXPECT_STREQ(quick.title(), walked.title());
        }
        if (test.durationMs) {
            ASSERT_NE(quick.title(), nullptr);
            EXPECT_STREQ(quick.title(), "Early"); // the lowest track with a name at tick 0
        }
        // The walk's rate changes must not leak into playback.
        EXPECT_DOUBLE_EQ(quick.ticksPerSecond(), 192.0);
    }
}

TEST_F(MidiReaderTest, DurationAgreesWithTheMergedWalkOnRandomSongs) {
    // Tempo changes anywhere, in any track, at ties across tracks and within one; some repeat the
    // rate in force; tracks may end without End of Track or with a dangling delta. Channel 15 is
    // never used, so muting it forces the merged walk without changing the song.
    uint32_t seed = 7;
    auto random = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    const uint32_t tempos[] = {500000, 500000, 450000, 250000, 1000000, 0, 333333};
    for (int song = 0; song < 150; ++song) {
        SCOPED_TRACE(song);
        uint32_t trackTotal = 1 + random(6);
        Bytes file =
            midiHeader(1, static_cast<uint16_t>(trackTotal), static_cast<uint16_t>(24 + random(1000)));
        for (uint32_t track = 0; track < trackTotal; ++track) {
            Bytes events;
            uint32_t eventTotal = random(30);
            for (uint32_t index = 0; index < eventTotal; ++index) {
                uint32_t choice = random(10);
                uint32_t delta = random(3) == 0 ? 0 : random(3000);
                if (choice < 2)
                    events = events + setTempo(delta, tempos[random(std::size(tempos))]);
                else if (choice == 2)
                    events = events + metaEvent(delta, 0x03, textBytes(std::to_string(track)));
                else
                    events = events + shortEvent(delta, {static_cast<uint8_t>(0x90 | random(15)), 60, 1});
            }
            uint32_t ending = random(3);
            if (ending == 0)
                events = events + endOfTrack(random(500));
            else if (ending == 1)
                events = events + vlq(random(500));
            file = file + midiTrack(events);
        }
        std::string path = folder.write("song.mid", file);
        expectTheMergedWalkAgrees(path);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(MidiReaderTest, MutedChannelsCarryTheirDeltas) {
    Bytes melody = shortEvent(0, {0x90, 60, 1}) + shortEvent(100, {0x80, 60, 0}) + endOfTrack(100);
    Bytes drums = shortEvent(20, {0x99, 36, 1}) + shortEvent(30, {0x89, 36, 0}) +
                  shortEvent(70, {0x99, 38, 1}) + endOfTrack();
    reader.muteChannel(9);
    reader.muteChannel(16); // ignored
    reader.muteChannel(-1);
    ASSERT_EQ(openBytes(midiFile(1, 96, {melody, drums})), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].deltaTicks, 0u);
    EXPECT_EQ(got[1].status, 0x80);
    EXPECT_EQ(got[1].deltaTicks, 100u); // carries the drum events at 20 and 50
    EXPECT_EQ(got[2].status, 0x2F);     // drums end at 120
    EXPECT_EQ(got[2].deltaTicks, 20u);
    EXPECT_EQ(got[3].deltaTicks, 80u);
    uint32_t total = 0;
    for (const Delivered &event : got)
        total += event.deltaTicks;
    EXPECT_EQ(total, 200u);
    EXPECT_TRUE(reader.isMuted(9));
    EXPECT_FALSE(reader.isMuted(8));

    reader.unmuteChannel(9);
    ASSERT_EQ(reader.rewind(), READER_OK);
    EXPECT_EQ(readAll(reader).size(), 7u);
}

TEST_F(MidiReaderTest, SeekHoldsTheFirstEventAtTheTarget) {
    // 96 ticks per beat at 120: 192 ticks per second, then 96 from the tempo change on. Events at
    // 0, 500, 1000 (the tempo change, its delta at the old rate) and 2000 ms.
    Bytes events = shortEvent(0, {0xC0, 1}) + shortEvent(96, {0x90, 2, 1}) + setTempo(96, 1000000) +
                   shortEvent(96, {0x90, 3, 1}) + endOfTrack();
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK);
    EXPECT_EQ(reader.durationMs(), 2000u);
    struct Case {
        uint32_t targetMs;
        uint8_t status;     // of the event delivered next
        uint32_t leftTicks; // its delta: the ticks from the target to it
        double rateBefore;  // ticks per second until it is delivered
        double rateAfter;
    };
    const Case cases[] = {
        {0, 0xC0, 0, 192.0, 192.0},    // the first event is not lost
        {250, 0x90, 48, 192.0, 192.0}, // half of the note's delta is left
        {500, 0x90, 0, 192.0, 192.0},  // an event exactly at the target is delivered
        {900, 0x51, 19, 192.0, 96.0},  // 100 ms before the tempo change, at the old rate
        {1500, 0x90, 48, 96.0, 96.0},  // past the tempo change, at the new rate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.targetMs);
        reader.seekMs(c.targetMs);
        EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), c.rateBefore);
        SongEvent event;
        ASSERT_EQ(reader.nextEvent(event), READER_OK);
        EXPECT_EQ(event.status, c.status);
        EXPECT_EQ(event.deltaTicks, c.leftTicks);
        EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), c.rateAfter);
    }
    // A held tempo change keeps the old rate, scaled by a new percentage, until it is delivered.
    reader.seekMs(900);
    reader.setTempoPercent(200);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 384.0);
    SongEvent event;
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 192.0);
    // Rewinding forgets a held event.
    reader.setTempoPercent(100);
    reader.seekMs(1500);
    ASSERT_EQ(reader.rewind(), READER_OK);
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_EQ(event.status, 0xC0);

    reader.seekMs(60000);
    EXPECT_EQ(reader.nextEvent(event), READER_END);
}

TEST_F(MidiReaderTest, TitleIsTheFirstNameAtTickZero) {
    struct Case {
        const char *name;
        Bytes first;
        Bytes second;
        const char *title;
    };
    Bytes note = shortEvent(0, {0x90, 60, 1});
    const Case cases[] = {
        {"second track's name", note + endOfTrack(10), metaEvent(0, 0x03, textBytes("Second")) + endOfTrack(),
         "Second"},
        {"first track wins", metaEvent(0, 0x03, textBytes("First")) + endOfTrack(),
         metaEvent(0, 0x03, textBytes("Second")) + endOfTrack(), "First"},
        {"a name after tick 0 is ignored", note + metaEvent(5, 0x03, textBytes("Late")) + endOfTrack(),
         endOfTrack(), nullptr},
        {"a text event is not a name", metaEvent(0, 0x01, textBytes("Text")) + endOfTrack(), endOfTrack(),
         nullptr},
        {"an empty name is a title", metaEvent(0, 0x03, {}) + endOfTrack(), endOfTrack(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openBytes(midiFile(1, 96, {c.first, c.second})), READER_OK);
        if (c.title)
            EXPECT_STREQ(reader.title(), c.title);
        else
            EXPECT_EQ(reader.title(), nullptr);
    }
}

TEST_F(MidiReaderTest, LyricsTest) {
    struct Case {
        const char *name;
        Bytes meta;
        bool lyrics;
    };
    const Case cases[] = {
        {"lyric event", metaEvent(10, 0x05, textBytes("la")), true},
        {"karaoke text", metaEvent(10, 0x01, textBytes("@KMIDI KARAOKE FILE")), true},
        {"plain text", metaEvent(10, 0x01, textBytes("hello")), false},
        {"empty text", metaEvent(10, 0x01, {}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openBytes(midiFile(0, 96, {shortEvent(0, {0x90, 60, 1}) + c.meta + endOfTrack()})),
                  READER_OK);
        SongEvent event;
        ASSERT_EQ(reader.nextEvent(event), READER_OK);
        EXPECT_EQ(reader.hasLyrics(), c.lyrics);
        // The reader is left on the first event again.
        ASSERT_EQ(reader.nextEvent(event), READER_OK);
        EXPECT_EQ(event.status, 0x90);
    }
}

TEST_F(MidiReaderTest, ProgressFollowsConsumedBytes) {
    Bytes events = shortEvent(0, {0x90, 60, 1}) + metaEvent(0, 0x01, Bytes(92, 'x')) + endOfTrack();
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK); // 4 + 96 + 4 bytes
    EXPECT_EQ(reader.progressPercent(), 0);
    SongEvent event;
    reader.nextEvent(event);
    EXPECT_EQ(reader.progressPercent(), 3);
    reader.nextEvent(event);
    EXPECT_EQ(reader.progressPercent(), 96);
    reader.nextEvent(event);
    EXPECT_EQ(reader.progressPercent(), 100);
}

TEST_F(MidiReaderTest, DamageFoundAtOpen) {
    // At 96 ticks per beat and 120 beats per minute one day is 192 * 86400 ticks.
    struct Case {
        const char *name;
        Bytes events;
        ReaderResult expected;
    };
    const Case cases[] = {
        {"delta of just one day", shortEvent(192 * 86400, {0x90, 60, 1}) + endOfTrack(), READER_OK},
        {"delta over one day", shortEvent(192 * 86400 + 1, {0x90, 60, 1}) + endOfTrack(), READER_DAMAGED},
        {"end of track may come late", shortEvent(0, {0x90, 60, 1}) + endOfTrack(0x0FFFFFFF), READER_OK},
        {"five-byte delta", Bytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1} + endOfTrack(), READER_DAMAGED},
        {"five-byte meta length", Bytes{0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00}, READER_DAMAGED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openBytes(midiFile(0, 96, {c.events})), c.expected);
    }
    // The damaged reader is closed.
    SongEvent event;
    EXPECT_EQ(reader.nextEvent(event), READER_END);
    EXPECT_EQ(reader.rewind(), READER_DAMAGED);
}

TEST_F(MidiReaderTest, DamageFoundWhilePlayingEndsTheSong) {
    // Fine at 100 %; at 1 % one day is round(1.92) * 86400 ticks, less than this delta.
    Bytes events = shortEvent(0, {0x90, 60, 1}) + shortEvent(1000000, {0x80, 60, 0}) + endOfTrack();
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK);
    reader.setTempoPercent(1);
    SongEvent event;
    EXPECT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_EQ(reader.nextEvent(event), READER_DAMAGED);
    EXPECT_EQ(reader.nextEvent(event), READER_END);
    EXPECT_EQ(reader.rewind(), READER_DAMAGED);
    EXPECT_EQ(reader.nextEvent(event), READER_END);
    // Opening it again starts afresh.
    reader.setTempoPercent(100);
    EXPECT_EQ(reader.open(folder.path("song.mid").c_str()), READER_OK);
    EXPECT_EQ(readAll(reader).size(), 3u);
}

TEST_F(MidiReaderTest, TracksEndWhereTheirChunkEnds) {
    // Each broken track keeps the events that fit in its chunk; the other track plays on.
    struct Case {
        const char *name;
        Bytes broken;
        size_t brokenEvents;
    };
    Bytes note = shortEvent(0, {0x90, 60, 1});
    const Case cases[] = {
        {"no end of track", note + note, 2},
        {"meta length past the chunk", note + Bytes{0x00, 0xFF, 0x01, 0x7F, 'a', 'b'}, 1},
        {"sysex length past the chunk", note + Bytes{0x00, 0xF0, 0x10, 0x01}, 1},
        {"data bytes cut off", note + Bytes{0x00, 0x90, 60}, 1},
        {"delta cut off", note + Bytes{0x81}, 1},
        {"meta type cut off", note + Bytes{0x00, 0xFF}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes other = shortEvent(10, {0x91, 70, 1}) + endOfTrack(10);
        // A spare byte after the chunks shows that nothing beyond a chunk is read.
        ASSERT_EQ(openBytes(midiFile(1, 96, {c.broken, other}) + Bytes{0x40}), READER_OK);
        ReaderResult last;
        std::vector<Delivered> got = readAll(reader, &last);
        EXPECT_EQ(last, READER_END);
        EXPECT_EQ(got.size(), c.brokenEvents + 2);
        EXPECT_EQ(reader.durationMs(), 104u); // 20 ticks at 192 ticks per second
    }
}

TEST_F(MidiReaderTest, PayloadsOverSixtyFourKilobytesAreDeliveredCut) {
    Bytes events = metaEvent(0, 0x7F, Bytes(70000, 0x55)) + shortEvent(0, {0x90, 60, 1}) + endOfTrack();
    ASSERT_EQ(openBytes(midiFile(0, 96, {events})), READER_OK);
    SongEvent event;
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_EQ(event.length, 0xFFFF);
    EXPECT_EQ(event.data[0xFFFE], 0x55);
    // The whole payload was passed over.
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_EQ(event.status, 0x90);
}

TEST_F(MidiReaderTest, ReopenAndCloseReleaseEverything) {
    ASSERT_EQ(openBytes(midiFile(0, 96, {metaEvent(0, 0x03, textBytes("One")) + endOfTrack(96)})), READER_OK);
    EXPECT_EQ(reader.durationMs(), 500u);
    ASSERT_EQ(openBytes(midiFile(0, 48, {endOfTrack(96)})), READER_OK);
    EXPECT_EQ(reader.title(), nullptr);
    EXPECT_EQ(reader.ticksPerBeat(), 48u);
    EXPECT_EQ(reader.durationMs(), 1000u);
    EXPECT_STREQ(reader.typeName(), "Standard MIDI file");
    reader.close();
    SongEvent event;
    EXPECT_EQ(reader.nextEvent(event), READER_END);
    EXPECT_EQ(reader.progressPercent(), 0);
}

} // namespace
