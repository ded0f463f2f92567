// The demo-song writers: note lists parse with clear errors, and each written file reads back
// through the player's own readers with the notes, timing and title it was made from.
#include "tools/makedemo/note_list.h"
#include "tools/makedemo/song_writers.h"

#include "klavex/playback/readers/eseq_reader.h"
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/pianocorder_file.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Several tests count on these beats: the notes cover 0 to 1 and 1.5 to 2, so the song ends at
// beat 2, and the half-beat gap shows that starts are kept apart from the previous release.
// Changing a number here shifts the ticks and durations expected below.
const char *const TWO_NOTES = "title Two Notes\n"
                              "tempo 120\n"
                              "meter 3\n"
                              "# start length note velocity\n"
                              "0 1 60 80   # middle C\n"
                              "1.5 0.5 72 100\n";

// EXPECT is used because gtest's ASSERT macros cannot return from a function with a result. A text
// that fails to parse therefore fails the test but still hands back the list as parsing left it.
NoteList parsed(const std::string &text) {
    NoteList list;
    std::string error;
    EXPECT_TRUE(parseNoteList(text, list, error)) << error;
    return list;
}

// Gives each test its own folder on disk, because the readers under test open a path and not a
// buffer.
class WrittenSong : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, and the test name keeps tests of one process
        // apart.
        folder = fs::temp_directory_path() / ("makedemo-test-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    // gtest calls this even when an ASSERT ended the test body early, so the folder goes in that
    // case too.
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string &name, const FileBytes &bytes) {
        std::string path = (folder / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a reader opens the returned path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // One channel event in absolute time. velocity holds the second data byte, or 0 for events
    // that carry just one, such as a program change.
    struct Heard {
        uint32_t tick;
        uint8_t status;
        uint8_t note;
        uint8_t velocity;
    };
    // Every channel event of a reader, with the absolute tick it falls on.
    static std::vector<Heard> channelEvents(SongReader &reader) {
        std::vector<Heard> heard;
        SongEvent event{};
        uint32_t tick = 0;
        // Any result other than READER_OK ends the loop, a read error as well as the end of the
        // song, so callers assert the number of events before they index into them.
        while (reader.nextEvent(event) == READER_OK) {
            // Deltas count from the previous event of any kind, so the tick advances before the
            // filter below. Adding only the deltas of kept events would make later notes too
            // early.
            tick += event.deltaTicks;
            if (event.kind == SONG_EVENT_CHANNEL && event.length > 0)
                heard.push_back({tick, event.status, event.data[0],
                                 static_cast<uint8_t>(event.length > 1 ? event.data[1] : 0)});
        }
        return heard;
    }

    fs::path folder;
};

TEST(NoteListText, ParsesHeaderLinesNotesAndComments) {
    NoteList list = parsed(TWO_NOTES);
    EXPECT_EQ(list.title, "Two Notes");
    EXPECT_EQ(list.tempoBpm, 120);
    EXPECT_EQ(list.beatsPerBar, 3);
    ASSERT_EQ(list.notes.size(), 2u);
    EXPECT_DOUBLE_EQ(list.notes[1].startBeat, 1.5);
    EXPECT_DOUBLE_EQ(list.notes[1].lengthBeats, 0.5);
    EXPECT_EQ(list.notes[1].note, 72);
    EXPECT_EQ(list.notes[1].velocity, 100);
}

TEST(NoteListText, RejectsBadLinesNamingTheLine) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"tempo 120\n0 1 60\n", "line 2: expected: start length note velocity"},
        {"tempo 120\n0 1 128 80\n", "line 2: the note must be a MIDI note number 0..127"},
        {"tempo 120\n0 1 60 0\n", "line 2: the velocity must be 1..127"},
        {"tempo 120\n0 0 60 80\n", "line 2: the length must be more than 0"},
        {"tempo 120\n-1 1 60 80\n", "line 2: the start beat must lie between"},
        {"tempo 120\nx 1 60 80\n", "line 2: expected: start length note velocity"},
        {"# no tempo\ntempo 29\n", "line 2: expected: tempo BPM (30..284)"},
        {"tempo 120.5\n", "line 1: expected: tempo BPM"},
        {"0 1 60 80\n", "no tempo line"},
        {"tempo 120\n", "no notes"},
        {"title This title has more than thirty-two letters\n", "line 1: the title is longer than 32"},
    };
    // The list and error are fresh for each case, so a message left by one case cannot satisfy the
    // next.
    for (const Case &c : cases) {
        NoteList list;
        std::string error;
        EXPECT_FALSE(parseNoteList(c.text, list, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
    }
}

TEST(NoteListText, EventsReleaseARepeatedNoteBeforeStrikingItAgain) {
    // The later note is listed first, so the events must also come out sorted by time. Both notes
    // meet at tick 480, where the release has to precede the strike: in the other order it would
    // end the new stroke at once.
    NoteList list = parsed("tempo 120\n1 1 62 70\n0 1 62 70\n");
    std::vector<TimedNoteEvent> events = timedNoteEvents(list, 480);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].on && events[0].tick == 0);
    EXPECT_TRUE(!events[1].on && events[1].tick == 480);
    EXPECT_TRUE(events[2].on && events[2].tick == 480);
    EXPECT_TRUE(!events[3].on && events[3].tick == 960);
}

TEST_F(WrittenSong, MidiFileReadsBackWithItsNotesAndLength) {
    std::string path = write("two.mid", standardMidiFile(parsed(TWO_NOTES)));
    MidiFileReader reader;
    ASSERT_EQ(reader.open(path.c_str()), READER_OK);
    EXPECT_EQ(reader.ticksPerBeat(), 480u);
    EXPECT_STREQ(reader.title(), "Two Notes");
    EXPECT_NEAR(reader.durationMs(), 1000.0, 2.0); // two beats at 120 per minute
    std::vector<Heard> heard = channelEvents(reader);
    // Four note events and the program change that comes before them.
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0].status, 0xC0); // piano
    EXPECT_TRUE(heard[1].tick == 0 && heard[1].status == 0x90 && heard[1].note == 60 &&
                heard[1].velocity == 80);
    // Beats times 480: the release at beat 1 is tick 480, the strike at 1.5 is 720 and the last
    // release at 2 is 960.
    EXPECT_TRUE(heard[2].tick == 480 && heard[2].status == 0x80 && heard[2].note == 60);
    EXPECT_TRUE(heard[3].tick == 720 && heard[3].status == 0x90 && heard[3].note == 72 &&
                heard[3].velocity == 100);
    EXPECT_TRUE(heard[4].tick == 960 && heard[4].status == 0x80 && heard[4].note == 72);
}

TEST_F(WrittenSong, EseqFileReadsBackWithItsNotesTitleAndLength) {
    FileBytes bytes;
    std::string error;
    ASSERT_TRUE(eseqFile(parsed(TWO_NOTES), bytes, error)) << error;
    std::string path = write("two.esq", bytes);
    EseqFileReader reader;
    ASSERT_EQ(reader.open(path.c_str()), READER_OK);
    EXPECT_STREQ(reader.title(), "Two Notes");
    EXPECT_NEAR(reader.durationMs(), 1000.0, 2.0);
    std::vector<Heard> heard = channelEvents(reader);
    // Unlike the MIDI file, this one yields the note events alone, with no program change in
    // front.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_TRUE(heard[0].tick == 0 && heard[0].status == 0x90 && heard[0].note == 60 &&
                heard[0].velocity == 80);
    // ESEQ ticks run at 384 a beat, so beats 1, 1.5 and 2 become 384, 576 and 768.
    EXPECT_TRUE(heard[1].tick == 384 && heard[1].status == 0x80 && heard[1].note == 60);
    EXPECT_TRUE(heard[2].tick == 576 && heard[2].status == 0x90 && heard[2].note == 72);
    EXPECT_TRUE(heard[3].tick == 768 && heard[3].status == 0x80 && heard[3].note == 72);
}

TEST_F(WrittenSong, EseqTitleIsSplitAtASpaceOrRefused) {
    std::string error;
    FileBytes bytes;
    NoteList list = parsed(TWO_NOTES);
    // Set after parsing, so only the title differs from the song used above. The reader must join
    // the parts again with the space in place.
    list.title = "Minuet in G major";
    ASSERT_TRUE(eseqFile(list, bytes, error)) << error;
    EseqFileReader reader;
    ASSERT_EQ(reader.open(write("long.esq", bytes).c_str()), READER_OK);
    EXPECT_STREQ(reader.title(), "Minuet in G major");

    // The only space comes after a word of 21 letters, too late for a split, so the writer must
    // refuse and not cut the word.
    list.title = "Averyveryverylongword title";
    EXPECT_FALSE(eseqFile(list, bytes, error));
    EXPECT_THAT(error, HasSubstr("cannot be split"));
}

TEST_F(WrittenSong, EseqLongRestsAreChainedDeltas) {
    // 50 beats at 384 ticks: more than one 14-bit delta can hold.
    std::string path;
    {
        FileBytes bytes;
        std::string error;
        // The first note ends at tick 384 and the second starts at 19200. The rest of 18816 ticks
        // exceeds 16383, the largest 14-bit value.
        ASSERT_TRUE(eseqFile(parsed("tempo 120\n0 1 60 80\n50 1 62 80\n"), bytes, error));
        path = write("rest.esq", bytes);
    }
    EseqFileReader reader;
    ASSERT_EQ(reader.open(path.c_str()), READER_OK);
    std::vector<Heard> heard = channelEvents(reader);
    ASSERT_EQ(heard.size(), 4u);
    // Index 2 is the second strike, after the first note's on and off. A chained delta that was
    // dropped or counted twice would show in its tick.
    EXPECT_EQ(heard[2].tick, 50u * 384u);
}

TEST_F(WrittenSong, PianocorderFileHoldsEncodedFramesAtTheDataRate) {
    // At 4500 bit/s and 60 beats per minute a beat is 4500 bits; the encoder sends a frame eight
    // frames after the one its event falls in.
    std::string path = write("two.pc", pianocorderFile(parsed("tempo 60\n0 1 60 90\n2 1 100 35\n"), 4500));
    // The test owns the loaded file until releasePianocorderFile, and the lambdas below read
    // through this pointer, so the release has to stay last.
    PianocorderFile *file = loadPianocorderFile(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->dataRate, 4500);
    EXPECT_EQ(file->rollType, ROLL_MANUALLY_EDITED);
    EXPECT_EQ(file->bassVolumeOffset, 0);
    EXPECT_EQ(file->trebleVolumeOffset, 0);
    // The count the file states must match the frames really read; framesLoaded then bounds every
    // loop below.
    EXPECT_EQ(file->framesLoaded, file->frameCount);
    // The last note ends at beat 3 = bit 13500, in frame 105; sixteen more frames empty the ring.
    EXPECT_EQ(file->frameCount, 105u + 1u + 16u);

    // Index of the first frame with the note's key bit set, or -1 if there is none, which no
    // expected value equals. For note 100 the expected index is 73, and six frames from there end
    // at 78, where frame 70 leaves after the delay of eight.
    auto firstFrameWith = [&](int note) {
        for (uint32_t i = 0; i < file->framesLoaded; i++)
            if (file->frame(i).bit(PianocorderFrame::keyBit(note)))
                return static_cast<int>(i);
        return -1;
    };
    // Counts set frames anywhere in the file. That equals the length of one stroke only because
    // each note occurs once in this song.
    auto framesWith = [&](int note) {
        int count = 0;
        for (uint32_t i = 0; i < file->framesLoaded; i++)
            count += file->frame(i).bit(PianocorderFrame::keyBit(note)) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(firstFrameWith(60), 8 - 1); // bit time 0 leads by one frame
    // 4500 bits over 128 bits a frame gives 35.16. The tolerance leaves room for a stroke that
    // starts or ends partway through a frame.
    EXPECT_NEAR(framesWith(60), 35, 2);   // one beat is 35.2 frames
    // Beat 2 is bit 9000: frame 70, bit time 40. The softest stroke is held four frames and, this
    // early in the frame, leads by two, so its six frames end where frame 70 leaves.
    EXPECT_EQ(firstFrameWith(100), 70 + 8 - 5);
    EXPECT_EQ(file->frame(firstFrameWith(60) + 1).bassVolume(), 31); // velocity 90: loudest
    // ASSERT stops at the first bad frame, which keeps one fault from printing a failure for every
    // frame.
    for (uint32_t i = 0; i < file->framesLoaded; i++)
        ASSERT_EQ(file->frame(i).bytes[PianocorderFrame::END_MARK_BYTE], PianocorderFrame::END_MARK);
    // No key may still be down once the ring has emptied, or the file would end with a note held.
    PianocorderFrame last = file->frame(file->framesLoaded - 1);
    for (int note = PianocorderFrame::LOWEST_NOTE; note <= PianocorderFrame::HIGHEST_NOTE; note++)
        ASSERT_FALSE(last.bit(PianocorderFrame::keyBit(note))) << note;
    releasePianocorderFile(file);
}

} // namespace
