// Which reader the factory picks, and the playability test.
#include "klavex/playback/readers/reader_factory.h"

#include "klavex/playback/readers/eseq_reader.h"
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/pianocorder_file.h"

#include "tests/klavex/playback/readers/song_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Checks which reader openSongReader chooses from a file's content and what isPlayableSongFile
// says of the same file. The fixture writes one small file of each kind, and openedType turns the
// reader into its type name so that cases compare as strings. The two functions part ways for the
// Pianocorder file, which is playable but gets no reader. Other tests cover a file that carries
// the marks of two formats, the position of a freshly opened reader, and files over the size
// limit.
class ReaderFactoryTest : public ::testing::Test {
  protected:
    // The type of reader the factory gives, or "" for none.
    std::string openedType(const std::string &path, bool handleMidiFiles) {
        // The caller owns the reader; its name is copied into the returned string before the
        // reader is destroyed.
        std::unique_ptr<SongReader> reader(openSongReader(path.c_str(), handleMidiFiles));
        return reader ? reader->typeName() : "";
    }

    // Must stay ahead of the path members: members are initialised in declaration order, and those
    // initialisers write into this folder.
    TempFolder folder;
    const std::string midi =
        folder.write("a.mid", midiFile(0, 96, {shortEvent(0, {0x90, 60, 1}) + endOfTrack(96)}));
    const std::string eseq = folder.write("a.fil", eseqFile(1, 0, {}, {0xF1, 0, 0x90, 60, 1, 0xF2}));
    const std::string pianocorder =
        folder.write("a.pc", textBytes("PIANOCORDER") + Bytes(21, 0) + Bytes(15, 0) + Bytes{0xFD});
    const std::string garbage = folder.write("a.txt", textBytes(std::string(100, 'x')));
};

TEST_F(ReaderFactoryTest, PicksTheReaderByContent) {
    struct Case {
        std::string path;
        bool handleMidiFiles;
        const char *type;
        bool playable;
    };
    const Case cases[] = {
        {midi, true, "Standard MIDI file", true},
        {midi, false, "", false},
        {eseq, true, "Yamaha ESEQ file", true},
        {eseq, false, "Yamaha ESEQ file", true},
        {pianocorder, true, "", true},
        {pianocorder, false, "", true},
        {garbage, true, "", false},
        {folder.path("missing.mid"), true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + (c.handleMidiFiles ? " with MIDI" : " without MIDI"));
        EXPECT_EQ(openedType(c.path, c.handleMidiFiles), c.type);
        EXPECT_EQ(isPlayableSongFile(c.path.c_str(), c.handleMidiFiles), c.playable);
    }
    EXPECT_EQ(openSongReader(nullptr, true), nullptr);
    EXPECT_FALSE(isPlayableSongFile(nullptr, true));
}

TEST_F(ReaderFactoryTest, OnlyAWrongFormatGoesOnToTheEseqReader) {
    // "MThd" at 0 and "COM-ESEQ" at 7: as a MIDI file its track walk fails (damaged), which ends the
    // attempt; without MIDI files it is an ESEQ file.
    Bytes both = eseqFile(1, 0, {}, {0xF1, 0, 0x90, 60, 1, 0xF2});
    // Overwrites just bytes 0 to 3, so the ESEQ mark at 7 survives and both formats' marks are
    // present.
    std::copy_n("MThd", 4, both.begin());
    std::string path = folder.write("both.fil", both);
    EXPECT_EQ(openedType(path, true), "");
    EXPECT_EQ(openedType(path, false), "Yamaha ESEQ file");
}

TEST_F(ReaderFactoryTest, OpenReaderIsOnTheFirstEvent) {
    std::unique_ptr<SongReader> reader(openSongReader(midi.c_str(), true));
    ASSERT_NE(reader, nullptr);
    SongEvent event;
    ASSERT_EQ(reader->nextEvent(event), READER_OK);
    EXPECT_EQ(event.status, 0x90);
    // The track ends 96 ticks in, one quarter note at 96 ticks each, which lasts 500 ms at the
    // default tempo of 120 beats a minute.
    EXPECT_EQ(reader->durationMs(), 500u);
}

} // namespace

namespace {

TEST(SongFileSizeTest, FilesTooLargeToBeSongsAreRefusedBeforeReading) {
    TempFolder folder;
    // Widened to 64 bits before adding 1, so the sum cannot wrap in a narrower type.
    const uint64_t tooLarge = uint64_t(MAX_SONG_FILE_BYTES) + 1;
    // Sparse files: the readers must refuse them from their size alone.
    auto sparse = [&](const std::string &name, const Bytes &start) {
        std::string path = folder.write(name, start);
        // Grows the file with zeros behind a start that carries its format's mark, so a wrong mark
        // cannot be the reason for refusal.
        std::filesystem::resize_file(path, tooLarge);
        return path;
    };
    std::string midi = sparse("big.mid", midiHeader(0, 1, 96) + midiTrack(endOfTrack()));
    std::string eseq = sparse("big.fil", eseqFile(1, 0, {}, {0xF1, 0, 0xF2}));
    std::string pianocorder = sparse("big.pc", textBytes("PIANOCORDER") + Bytes(21, 0));
    EXPECT_EQ(MidiFileReader().open(midi.c_str()), READER_OUT_OF_MEMORY);
    EXPECT_EQ(EseqFileReader().open(eseq.c_str()), READER_OUT_OF_MEMORY);
    EXPECT_EQ(loadPianocorderFile(pianocorder.c_str()), nullptr);
    for (const std::string &path : {midi, eseq, pianocorder})
        EXPECT_FALSE(isPlayableSongFile(path.c_str(), true)) << path;
}

} // namespace
