// The ESEQ reader: header and title rules, sections, deltas, tempo, escapes and damage.
#include "klavex/playback/readers/eseq_reader.h"

#include "tests/klavex/playback/readers/delivered_events.h"
#include "tests/klavex/playback/readers/song_bytes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <vector>

namespace {

// Ticks per second at 100 % and 384 ticks per beat.
double rateAt(double bpm) {
    // The 100 is the tempo percentage, and 6000 is 60 seconds times that 100. At 120 beats per
    // minute this gives 120 * 100 * 384 / 6000 = 768 ticks per second, the rate behind most
    // millisecond figures below.
    return bpm * 100 * 384 / 6000;
}

// One reader serves every open within a test, so a case also shows that nothing from the song
// opened before it leaks into the next.
class EseqReaderTest : public ::testing::Test {
  protected:
    ReaderResult openBytes(const Bytes &bytes) {
        return reader.open(folder.write("song.fil", bytes).c_str());
    }
    // Header code 0 and an empty information block mean a start tempo of 120, so songs opened this
    // way begin at 768 ticks per second. Tests that work out durations or the one-day limit by
    // hand depend on that.
    ReaderResult openEvents(uint8_t sectionCount, const Bytes &events) {
        return openBytes(eseqFile(sectionCount, 0, {}, events));
    }

    // Declared before the reader, so it is destroyed after it: the reader is gone by the time the
    // folder goes.
    TempFolder folder;
    EseqFileReader reader;
};

// Each bad file is the valid one with a single change, so the result can only come from that
// change. The information block's length starts at byte 27 with its low byte first, which is why
// setting byte 30 makes it huge.
TEST_F(EseqReaderTest, OpenRules) {
    Bytes play = {0xF1, 0x00, 0x90, 60, 64, 0xF2};
    Bytes valid = eseqFile(1, 0, Bytes(10, 0), play);
    Bytes untagged = valid;
    untagged[9] = 'X';
    Bytes infoTooLarge = valid;
    // 10 bytes of information plus 6 of events make 16, exactly what follows the header.
    infoTooLarge[27] = static_cast<uint8_t>(10 + play.size()); // leaves no event byte
    Bytes infoHuge = valid;
    infoHuge[30] = 0xFF;
    struct Case {
        const char *name;
        Bytes file;
        ReaderResult expected;
    };
    const Case cases[] = {
        {"valid", valid, READER_OK},
        {"no tag", untagged, READER_WRONG_FORMAT},
        {"information block fills the rest", infoTooLarge, READER_DAMAGED},
        {"information block past the end", infoHuge, READER_DAMAGED},
        {"shorter than a header", Bytes(valid.begin(), valid.begin() + 38), READER_CANNOT_READ},
        {"a MIDI file", midiHeader(0, 0, 96), READER_CANNOT_READ},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openBytes(c.file), c.expected);
    }
    EXPECT_EQ(reader.open(folder.path("missing.fil").c_str()), READER_CANNOT_OPEN);
    // The bare MIDI header in the table is too short to hold an ESEQ header and fails before its
    // tag is looked at. With 40 bytes added it is long enough, so the tag decides.
    EXPECT_EQ(openBytes(midiHeader(0, 0, 96) + Bytes(40, 0)), READER_WRONG_FORMAT);
}

// The tempo code comes from the information block when that block is 80 bytes long, otherwise from
// the header. Code 0 stands for 120 in either place; codes 1, 71 and 91 give 30, 100 and 120. The
// last row shows that a block with code 0 still overrides the header's 71 instead of falling back
// to it.
TEST_F(EseqReaderTest, StartTempo) {
    struct Case {
        uint8_t headerCode;
        Bytes info;
        double bpm;
    };
    const Case cases[] = {
        {0, {}, 120},
        {91, {}, 120},
        {1, {}, 30},
        {71, Bytes(79, 0), 100}, // only an 80-byte block is read
        {0, eseqInfo(71, "", ""), 100},
        {71, eseqInfo(0, "", ""), 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.headerCode) << " info " << c.info.size());
        ASSERT_EQ(openBytes(eseqFile(1, c.headerCode, c.info, {0xF1, 0, 0xF2})), READER_OK);
        EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), rateAt(c.bpm));
        EXPECT_EQ(reader.ticksPerBeat(), 384u);
    }
}

// The title is two 16-character halves. Leading and trailing spaces go, and a run of spaces
// shrinks to one. A word break is put between the halves even when the first is full, so P and Q
// in the second row end up separated. A zero byte ends the whole title: in the fifth row neither D
// nor the second half survives.
TEST_F(EseqReaderTest, TitleRepair) {
    struct Case {
        std::string first;
        std::string second;
        const char *title;
    };
    const Case cases[] = {
        {"MY FAVOURITE    ", "SONG            ", "MY FAVOURITE SONG"},
        {"ABCDEFGHIJKLMNOP", "QRSTUVWXYZ      ", "ABCDEFGHIJKLMNOP QRSTUVWXYZ"},
        {"   LEADING  GAPS", "                ", "LEADING GAPS"},
        {"ABCDEFGHIJKLMNOP", std::string("\0XYZ", 4), "ABCDEFGHIJKLMNOP"},
        {std::string("AB\0D", 4), "EFG", "AB"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        Bytes info = eseqInfo(0, c.first, c.second);
        // The title field takes the last 32 bytes of the 80-byte block, hence offset 48.
        EXPECT_EQ(EseqFileReader::repairTitle(info.data() + 48), c.title);
    }
    ASSERT_EQ(openBytes(eseqFile(1, 0, eseqInfo(0, "MY FAVOURITE", "SONG"), {0xF1, 0, 0xF2})), READER_OK);
    EXPECT_STREQ(reader.title(), "MY FAVOURITE SONG");
    // At 81 bytes the block is not the expected size, so its letters are not taken for a title and
    // the title is empty rather than null.
    ASSERT_EQ(openBytes(eseqFile(1, 0, Bytes(81, 'A'), {0xF1, 0, 0xF2})), READER_OK);
    EXPECT_STREQ(reader.title(), "");
    EXPECT_STREQ(reader.typeName(), "Yamaha ESEQ file");
}

// The section count decides how the song closes. Once that many sections have played, the reader
// delivers an End of Track of its own making. With a count of 0 playback stops at the end of the
// first section without one, and with a count of 4 the three sections present run out before it is
// due.
TEST_F(EseqReaderTest, SectionsPlayUpToTheirCount) {
    Bytes events = {
        0x90, 1,    1, // before the first section: never delivered
        0xF1, 0x00, 0x90, 60, 64,   0xF3, 16, 0x80, 60,   0,    0xF2, 0x90, 2,  2, // between sections
        0xF1, 0x00, 0xF3, 5,  0x90, 62,   64, 0xF2, 0xF1, 0x00, 0x90, 64,   64, 0xF2};
    struct Case {
        uint8_t sectionCount;
        std::vector<uint8_t> statuses;
    };
    const Case cases[] = {
        {0, {0x90, 0x80}},
        {1, {0x90, 0x80, 0x2F}},
        {2, {0x90, 0x80, 0x90, 0x2F}},
        {3, {0x90, 0x80, 0x90, 0x90, 0x2F}},
        {4, {0x90, 0x80, 0x90, 0x90}}, // the data ends first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.sectionCount));
        ASSERT_EQ(openEvents(c.sectionCount, events), READER_OK);
        ReaderResult last;
        std::vector<Delivered> got = readAll(reader, &last);
        EXPECT_EQ(last, READER_END);
        std::vector<uint8_t> statuses;
        for (const Delivered &event : got)
            statuses.push_back(event.status);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(got[0].data, (Bytes{60, 64}));
        EXPECT_EQ(got[1].deltaTicks, 16u);
        // With a count of 1 the third event is the End of Track, not the second section's note, so
        // the delta of 5 is checked only when that note was delivered.
        if (got.size() > 2 && got[2].status == 0x90) {
            EXPECT_EQ(got[2].deltaTicks, 5u);
        }
        if (got.back().status == 0x2F) {
            EXPECT_EQ(got.back().kind, SONG_EVENT_META);
            EXPECT_EQ(got.back().data.size(), 0u);
        }
        // The end is lasting: asking again after READER_END gives READER_END, not a second End of
        // Track.
        SongEvent event;
        EXPECT_EQ(reader.nextEvent(event), READER_END);
    }
}

// Two-byte values carry seven bits per byte, low part first: 0x00 0x01 is 1 * 128 = 128, and 0x68
// 0x07 is 104 + 7 * 128 = 1000. Tempo values are thousandths of the start tempo, so 500 turns 120
// into 60. The time signature is not delivered as an event, which leaves six.
TEST_F(EseqReaderTest, DeltasTempoAndTimeSignature) {
    Bytes events = {0xF1, 0x00, 0xF4, 0x00, 0x01, 0x90, 60,   64,   // 128 ticks
                    0xFB, 0x68, 0x07,                               // 1000: start tempo
                    0xF3, 10,   0x80, 60,   0,    0xFB, 0x74, 0x03, // 500: half
                    0xF9, 0x04, 0x03, 0xFB, 0x68, 0x07,             // eighth-note beats, then 1000
                    0xF2};
    ASSERT_EQ(openEvents(1, events), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].deltaTicks, 128u);
    EXPECT_EQ(got[0].tempoMicros, 500000);
    EXPECT_EQ(got[1].kind, SONG_EVENT_META);
    EXPECT_EQ(got[1].status, 0x51);
    EXPECT_EQ(got[1].data.size(), 0u);
    EXPECT_DOUBLE_EQ(got[1].ticksPerSecond, rateAt(120));
    EXPECT_EQ(got[2].deltaTicks, 10u);
    // The rate is read after the event and already shows the new tempo, while tempoMicros still
    // holds the one in force before it. The new value of 1000000 appears only in the next event.
    EXPECT_DOUBLE_EQ(got[3].ticksPerSecond, rateAt(60));
    EXPECT_EQ(got[3].tempoMicros, 500000);
    EXPECT_EQ(got[4].tempoMicros, 1000000);
    // Back at 120 beats per minute, but with 192 ticks per beat, so the rate is 384, half of the
    // start rate.
    EXPECT_DOUBLE_EQ(got[4].ticksPerSecond, 120.0 * 100 * 192 / 6000);
    EXPECT_EQ(reader.ticksPerBeat(), 192u);
    EXPECT_EQ(got[5].tempoMicros, 500000);
    // 138 ticks at 768 ticks per second.
    EXPECT_EQ(reader.durationMs(), 180u);

    // Rewinding brings back the start tempo and quarter-note beats.
    ASSERT_EQ(reader.rewind(), READER_OK);
    EXPECT_EQ(reader.ticksPerBeat(), 384u);
    reader.setTempoPercent(200);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 2 * rateAt(120));
    // A percentage of 0 is refused and the 200 set before stays in force.
    reader.setTempoPercent(0);
    EXPECT_DOUBLE_EQ(reader.ticksPerSecond(), 2 * rateAt(120));
}

// A count of 0 keeps the End of Track out of the list. The byte after 0xFF must be swallowed with
// it: left in place, 0x05 would be a stray data byte, answered with READER_DAMAGED, and readAll
// would stop there. System exclusive data leaves out 0xF0 but keeps the closing 0xF7.
TEST_F(EseqReaderTest, MessageKinds) {
    Bytes events = {0xF1, 0x00, 0xF0, 0x43, 0x10, 0x4C, 0xF7,       // system exclusive
                    0xF7,                                           // lone end of exclusive
                    0xFE, 0x92, 60,   70,                           // escaped status
                    0xFF, 0x05, 0xF5, 0xF6, 0xF8, 0xFA, 0xFC, 0xFD, // ignored
                    0xC3, 5,    0xD2, 7,    0xE1, 0x00, 0x40, 0xF2};
    ASSERT_EQ(openEvents(0, events), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].kind, SONG_EVENT_SYSEX);
    EXPECT_EQ(got[0].status, 0xF0);
    EXPECT_EQ(got[0].data, (Bytes{0x43, 0x10, 0x4C, 0xF7}));
    EXPECT_EQ(got[1].kind, SONG_EVENT_CHANNEL);
    EXPECT_EQ(got[1].status, 0xF7);
    EXPECT_EQ(got[1].data.size(), 0u);
    EXPECT_EQ(got[2].status, 0x92);
    EXPECT_EQ(got[2].data, (Bytes{60, 70}));
    EXPECT_EQ(got[3].data, (Bytes{5}));
    EXPECT_EQ(got[4].status, 0xD2);
    EXPECT_EQ(got[4].data, (Bytes{7}));
    EXPECT_EQ(got[5].data, (Bytes{0x00, 0x40}));
}

TEST_F(EseqReaderTest, MalformedEventsAnswerDamagedOnceAndReadingGoesOn) {
    Bytes events = {0xF1, 0x00, 0x90, 60, 64, //
                    60,                       // a data byte where an event belongs
                    0x80, 60,   0,            //
                    0xF3,                     // a delta whose byte has the top bit set: it is
                    0x80, 62,   0,            // left for the next event
                    0xFE, 0x40,               // an escape without a status
                    0xF0, 0x41};              // system exclusive without its end
    ASSERT_EQ(openEvents(1, events), READER_OK);
    EXPECT_EQ(reader.durationMs(), 0u);
    // The last three READER_DAMAGED answers all come from the four bytes 0xFE 0x40 0xF0 0x41.
    const ReaderResult expected[] = {READER_OK,      READER_DAMAGED, READER_OK,
                                     READER_DAMAGED, READER_OK,      READER_DAMAGED,
                                     READER_DAMAGED, READER_DAMAGED, READER_END};
    // The second pass shows that this kind of damage is not remembered: after a rewind the same
    // answers come in the same order.
    for (int pass = 0; pass < 2; ++pass) {
        SongEvent event;
        std::vector<ReaderResult> results;
        // Counts calls rather than using readAll, which would stop at the first damaged event.
        for (size_t i = 0; i < std::size(expected); ++i)
            results.push_back(reader.nextEvent(event));
        EXPECT_EQ(results, std::vector<ReaderResult>(std::begin(expected), std::end(expected))) << pass;
        ASSERT_EQ(reader.rewind(), READER_OK);
    }
}

// Each tail lacks at least one byte its event needs. The reader uses up what is left, so the
// damage is answered once and the end follows.
TEST_F(EseqReaderTest, TruncatedEventsAtTheEnd) {
    const Bytes tails[] = {{0x90, 60}, {0xF3}, {0xF4, 1}, {0xFB, 0x68},
                           {0xF9, 4},  {0xFF}, {0xFE},    {0xFE, 0x90, 1}};
    for (const Bytes &tail : tails) {
        SCOPED_TRACE(testing::PrintToString(tail));
        ASSERT_EQ(openEvents(1, Bytes{0xF1, 0x00} + tail), READER_OK);
        SongEvent event;
        EXPECT_EQ(reader.nextEvent(event), READER_DAMAGED);
        EXPECT_EQ(reader.nextEvent(event), READER_END);
    }
}

// The one-day limit on a delta scales with the rate, so at tempo 0 it is 0 ticks and even the
// delta of 1 exceeds it. Opening still succeeds, and unlike a malformed event this damage comes
// back after a rewind.
TEST_F(EseqReaderTest, TempoOfZeroEndsTheSongAsDamaged) {
    Bytes events = {0xF1, 0x00, 0xFB, 0x00, 0x00, 0x90, 60, 64, 0xF3, 1, 0x80, 60, 0, 0xF2};
    ASSERT_EQ(openEvents(1, events), READER_OK);
    EXPECT_EQ(reader.durationMs(), 0u);
    SongEvent event;
    // The open-time scan found the damage: the first event after the rewind already answers it.
    EXPECT_EQ(reader.nextEvent(event), READER_DAMAGED);
    EXPECT_EQ(reader.nextEvent(event), READER_END);
    ASSERT_EQ(reader.rewind(), READER_OK);
    EXPECT_EQ(reader.nextEvent(event), READER_DAMAGED);
}

TEST_F(EseqReaderTest, TempoOfZeroWithoutLaterDeltasPlaysToTheEnd) {
    Bytes events = {0xF1, 0x00, 0xFB, 0x00, 0x00, 0x90, 60, 64, 0xF2};
    ASSERT_EQ(openEvents(1, events), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].ticksPerSecond, 0.0);
    // A tempo of 0 has no finite beat length, so the largest value stands in for it.
    EXPECT_EQ(got[1].tempoMicros, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(reader.durationMs(), 0u);
}

TEST_F(EseqReaderTest, DeltaOverOneDayOpensButPlaysAsDamaged) {
    // 1 beat per minute: round(6.4) * 86400 = 518400 ticks; 32 full deltas make 524256.
    Bytes events = {0xF1, 0x00, 0xFB, 0x09, 0x00};
    // Deltas with no event between them add up, and it is their sum that is held against the
    // limit. Each of these is 127 + 127 * 128 = 16383 ticks.
    for (int i = 0; i < 32; ++i)
        events = events + Bytes{0xF4, 0x7F, 0x7F};
    events = events + Bytes{0x90, 60, 64, 0xF2};
    ASSERT_EQ(openEvents(1, events), READER_OK);
    SongEvent event;
    EXPECT_EQ(reader.nextEvent(event), READER_DAMAGED);
    EXPECT_EQ(reader.nextEvent(event), READER_END);

    // One delta fewer fits.
    events.erase(events.begin() + 5, events.begin() + 8);
    ASSERT_EQ(openEvents(1, events), READER_OK);
    ReaderResult last;
    EXPECT_EQ(readAll(reader, &last).size(), 3u);
    EXPECT_EQ(last, READER_END);
}

// The muted note's 5 ticks are added to the 7 of the next delivered event, giving 12, so later
// events keep their time. Channels count from 0, so 9 matches status 0x99, and muting before the
// open still holds after it.
TEST_F(EseqReaderTest, MutedChannelsCarryTheirDeltas) {
    Bytes events = {0xF1, 0x00, 0x90, 60, 64, 0xF3, 5, 0x99, 36, 64, 0xF3, 7, 0x80, 60, 0, 0xF2};
    reader.muteChannel(9);
    ASSERT_EQ(openEvents(1, events), READER_OK);
    std::vector<Delivered> got = readAll(reader);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].status, 0x80);
    EXPECT_EQ(got[1].deltaTicks, 12u);
}

TEST_F(EseqReaderTest, ProgressAndSeek) {
    Bytes events = {0xF1, 0x00, 0x90, 60,   64,   0xF4, 0x00, 0x06, 0x80,
                    60,   0,    0xF4, 0x00, 0x06, 0x90, 62,   64,   0xF2};
    ASSERT_EQ(openEvents(1, events), READER_OK);
    EXPECT_EQ(reader.progressPercent(), 0);
    EXPECT_EQ(reader.durationMs(), 2000u); // 2 x 768 ticks
    SongEvent event;
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    // The section start and the first note take 5 of the 18 event bytes.
    EXPECT_EQ(reader.progressPercent(), 5 * 100 / 18);
    // The event at or after the target is delivered next, after the ticks left to it.
    reader.seekMs(1000);
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_EQ(event.status, 0x80);
    EXPECT_EQ(event.deltaTicks, 0u);
    // 1500 ms is tick 1152 and the last note stands at tick 1536, leaving 384.
    reader.seekMs(1500);
    ASSERT_EQ(reader.nextEvent(event), READER_OK);
    EXPECT_EQ(event.data[0], 62);
    EXPECT_EQ(event.deltaTicks, 384u);
    readAll(reader);
    EXPECT_EQ(reader.progressPercent(), 100);
}

} // namespace
