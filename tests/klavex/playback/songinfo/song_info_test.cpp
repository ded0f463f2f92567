// getInfos through a recording track-info object, with songs and companion files made in a
// temporary folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klavex/playback/songinfo/folder_listings.h"
#include "klavex/playback/songinfo/song_info.h"
#include "klavex/playback/songinfo/song_summary.h"
#include "klavex/settings/settings.h"
#include "runtime/dispatchcall.h"
#include "tests/klavex/playback/component/recording_host.h"

namespace {

// Records what getInfos tells it, as "code:text" lines.
class RecordingTrackInfo : public Dispatchable {
  public:
    explicit RecordingTrackInfo(std::string playstring) : playstring(std::move(playstring)) {}

    // Answers the playstring request and turns the other known messages into text lines in order
    // of arrival, so a test can compare content and order in one step. The return value is 1 for a
    // handled message and 0 for an unknown one.
    int dispatch(int message, void *result, void **arguments, int count) override {
        auto text = [&](int index) {
            // Building a std::string from a null pointer is undefined, so a null argument is
            // recorded as "<null>".
            const char *value = dispatchArgument<const char *>(arguments, count, index);
            return std::string(value != nullptr ? value : "<null>");
        };
        auto number = [&](int index) {
            return std::to_string(dispatchArgument<int32_t>(arguments, count, index));
        };
        switch (message) {
        case TrackInfoCode::getPlaystring:
            // The pointer refers to this object's own string, so it stays valid only while the
            // recorder lives and playstring is unchanged.
            dispatchResult<const char *>(result, playstring.c_str());
            return 1;
        case TrackInfoCode::setLength:
            calls.push_back("length:" + number(0));
            return 1;
        case TrackInfoCode::setTitle:
            calls.push_back("title:" + text(0));
            return 1;
        case TrackInfoCode::setFormat:
            calls.push_back("format:" + text(0));
            return 1;
        case TrackInfoCode::setTextField:
            // Gives lines such as "pianist:Player Three:256,0,0": name, text, then the three
            // numbers.
            calls.push_back(text(0) + ":" + text(1) + ":" + number(2) + "," + number(3) + "," + number(4));
            return 1;
        case TrackInfoCode::declareNumber:
            calls.push_back("number:" + text(0) + ":" + number(1) + "," + number(2) + "," + number(3) + "," +
                            number(4));
            return 1;
        default:
            // An unknown message leaves a line too, so an exact comparison of the calls fails on
            // it.
            calls.push_back("unexpected:" + std::to_string(message));
            return 0;
        }
    }

    std::string playstring;
    std::vector<std::string> calls;
};

// Appends the lowest width bytes of value, most significant first: 4500 (0x1194) with width 2
// shifts by 8, then by 0, and adds 0x11, 0x94.
void putBigEndian(std::vector<uint8_t> &bytes, uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A Pianocorder file declaring frameCount frames at dataRate, holding `framesPresent` blank frames.
void writePianocorderFile(const std::filesystem::path &path, uint32_t frameCount, uint16_t dataRate,
                          uint32_t framesPresent = 2) {
    std::vector<uint8_t> bytes = {'P', 'I', 'A', 'N', 'O', 'C', 'O', 'R', 'D', 'E', 'R'};
    putBigEndian(bytes, frameCount, 4);
    putBigEndian(bytes, dataRate, 2);
    // The name, frame count and data rate take 11 + 4 + 2 = 17 bytes; spaces fill the header up to
    // 32, where the frames begin.
    bytes.resize(32, 0x20);
    for (uint32_t frame = 0; frame < framesPresent; frame++) {
        // A frame is 16 bytes: 15 zeros and a closing 0xFD.
        bytes.insert(bytes.end(), 15, 0);
        bytes.push_back(0xFD);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A type 0 Standard MIDI file: optional track name, one note of `noteTicks` ticks at 96 ticks per
// beat and the default tempo (so 96 ticks last 500 ms).
void writeMidiFile(const std::filesystem::path &path, const std::string &trackName, uint32_t noteTicks) {
    std::vector<uint8_t> track;
    if (!trackName.empty()) {
        // The name length is written as a single byte, so a track name must stay below 128
        // characters to be a valid one-byte variable-length quantity.
        track.insert(track.end(), {0x00, 0xFF, 0x03, static_cast<uint8_t>(trackName.size())});
        track.insert(track.end(), trackName.begin(), trackName.end());
    }
    track.insert(track.end(), {0x00, 0x90, 0x3C, 0x40});
    // Delta as a variable-length quantity (at most two bytes here).
    if (noteTicks >= 0x80)
        track.push_back(static_cast<uint8_t>(0x80 | (noteTicks >> 7)));
    // 96 ticks need one byte, 0x60. 960 ticks need two: 0x80 | (960 >> 7) = 0x87, then 960 & 0x7F
    // = 0x40. Two bytes reach up to 16383 ticks.
    track.push_back(static_cast<uint8_t>(noteTicks & 0x7F));
    // The delta just written belongs to this note-off; after it comes the end-of-track event with
    // a delta of 0.
    track.insert(track.end(), {0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});

    // The track is built before the header because its chunk length has to be written ahead of its
    // bytes.
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    putBigEndian(bytes, track.size(), 4);
    bytes.insert(bytes.end(), track.begin(), track.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps line endings exactly as given, which matters to the tests that write "\r\n" or
// a lone "\r".
void writeText(const std::filesystem::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test an empty folder, a recording host and redirected message boxes. Tests write
// songs and companion files into the folder, then call infos to run getInfos on one song and get
// back the recorded messages.
class GetInfosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and different tests out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("klavex-songinfo-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The box log goes into the test's own folder, so its mere existence tells TearDown that a
        // box was raised during this test.
        setenv("STUDIO_MESSAGEBOX_LOG", (folder / "boxes.log").c_str(), 1);
        setenv("STUDIO_MESSAGEBOX_ANSWER", "cancel", 1);
        // The global points into this fixture, so TearDown clears it before host is destroyed.
        api = &host;
    }
    void TearDown() override {
        api = nullptr;
        // This has to come before remove_all, which would delete the log along with the folder.
        EXPECT_FALSE(std::filesystem::exists(folder / "boxes.log")) << "an assertion box was raised";
        std::filesystem::remove_all(folder);
    }

    // Uses a new recorder for each call, so the returned lines belong to this song alone. A wrong
    // answer is reported with the path but does not stop the test.
    std::vector<std::string> infos(const std::filesystem::path &song, int expectedAnswer) {
        RecordingTrackInfo trackInfo(song.string());
        EXPECT_EQ(getInfos(&trackInfo), expectedAnswer) << song;
        return trackInfo.calls;
    }

    std::filesystem::path folder;
    RecordingHost host;
};

// Pianocorder songs ---------------------------------------------------------------------------

TEST_F(GetInfosTest, CompanionLineFieldsAndMessageOrder) {
    // The lengths expected in these tests fit frames * 128000 / rate, rounded down, plus 1: 4500
    // frames at 4500 give 128001, and 10 frames give 284 + 1 = 285. The 128 matches the bits of a
    // 16-byte frame.
    writePianocorderFile(folder / "Waltz.pc", 4500, 4500);
    // The line holds title, composer, pianist and source roll in that order, while the pianist is
    // reported before the composer. The "\r" of the line ending must not show up in the last
    // field.
    writeText(folder / "Waltz.txt", "Title One|Composer Two|Player Three|Roll 1234\r\nNext|Song\r\n");
    const std::vector<std::string> expected = {
        "length:128001",
        "title:Title One",
        "pianist:Player Three:256,0,0",
        "composer:Composer Two:256,0,0",
        "source roll:Roll 1234:256,0,0",
        "format:Pianocorder file",
        "number:TempoPercent:100,0,0,0",
    };
    EXPECT_EQ(infos(folder / "Waltz.pc", 1), expected);
}

TEST_F(GetInfosTest, LineNumberComesFromTheDigitsOfTheName) {
    std::string lines;
    // Line numbers count from 0, so the text of each line equals the number a song name needs to
    // reach it.
    for (int line = 0; line < 15; line++)
        lines += "Song " + std::to_string(line) + "\n";
    writeText(folder / "Ragtime.txt", lines);
    struct Case {
        const char *song;
        const char *title;
    } cases[] = {
        {"Ragtime12.pc", "title:Song 12"}, {"Ragtime.pc", "title:Song 0"},    {"Ragtime0.pc", "title:Song 0"},
        {"Ragtime007.pc", "title:Song 7"}, {"Ragtime14.pc", "title:Song 14"},
    };
    for (const Case &c : cases) {
        writePianocorderFile(folder / c.song, 10, 4500);
        // The length comes first for a Pianocorder song, so the title is at index 1.
        std::vector<std::string> calls = infos(folder / c.song, 1);
        ASSERT_GE(calls.size(), 2u) << c.song;
        EXPECT_EQ(calls[1], c.title) << c.song;
    }
    // Past the last line: nothing from the companion file, not another song's line.
    for (const char *song : {"Ragtime15.pc", "Ragtime40.pc", "Ragtime99999999999999999999999.pc"}) {
        // 15 is the first number past the end, and the long digit string exceeds any built-in
        // integer, so it must not wrap round to an existing line. The length is still reported,
        // but the answer is 0.
        writePianocorderFile(folder / song, 10, 4500);
        EXPECT_EQ(infos(folder / song, 0), std::vector<std::string>{"length:285"}) << song;
    }
    writeText(folder / "Empty.txt", "");
    writePianocorderFile(folder / "Empty.pc", 10, 4500);
    EXPECT_EQ(infos(folder / "Empty.pc", 0), std::vector<std::string>{"length:285"});
}

TEST_F(GetInfosTest, CompanionFileIsFoundWithoutRegardToCase) {
    struct Case {
        const char *song;
        const char *companion; // written with this name
        const char *title;
    } cases[] = {
        {"ROLLS1.PC", "ROLLS.TXT", "title:Second"},
        {"Marches.pc", "MARCHES.Txt", "title:First"},
        {"waltz2.PC", "Waltz.txt", "title:Third"},
    };
    for (const Case &c : cases) {
        writeText(folder / c.companion, "First\nSecond\nThird\n");
        writePianocorderFile(folder / c.song, 10, 4500);
        std::vector<std::string> calls = infos(folder / c.song, 1);
        ASSERT_GE(calls.size(), 2u) << c.song;
        EXPECT_EQ(calls[1], c.title) << c.song;
    }
    // The exact name comes first.
    writeText(folder / "Dances.TXT", "Other case\n");
    // Where the file system tells case apart, both files now exist and the exact spelling must
    // win.
    writeText(folder / "Dances.txt", "Exact\n");
    writePianocorderFile(folder / "Dances.pc", 10, 4500);
    std::vector<std::string> calls = infos(folder / "Dances.pc", 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "title:Exact");
}

// Songs of one folder share one listing of it; a file added later is found all the same.
TEST_F(GetInfosTest, CompanionSearchListsAFolderOnceWhileItIsUnchanged) {
    writeText(folder / "ROLLS.TXT", "First\nSecond\nThird\n");
    for (int song = 0; song < 3; song++)
        writePianocorderFile(folder / ("Rolls" + std::to_string(song) + ".pc"), 10, 4500);
    // A folder that changed a moment ago is listed at every ask; this one has settled.
    std::filesystem::last_write_time(folder,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The counter covers the whole process, including earlier tests, so only its increase is
    // checked.
    long before = FolderListings::process().listingsMade();
    for (int round = 0; round < 20; round++)
        for (int song = 0; song < 3; song++) {
            std::vector<std::string> calls = infos(folder / ("Rolls" + std::to_string(song) + ".pc"), 1);
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[1], std::string("title:") + (song == 0   ? "First"
                                                         : song == 1 ? "Second"
                                                                     : "Third"));
        }
    // The 60 requests above share a single new listing.
    EXPECT_EQ(FolderListings::process().listingsMade(), before + 1);

    // Adding a file changes the folder's modification time, so the listing made above no longer
    // holds. The first request finds no companion; the next one must notice the file added in
    // between.
    writePianocorderFile(folder / "Marches.pc", 10, 4500);
    EXPECT_EQ(infos(folder / "Marches.pc", 0), std::vector<std::string>{"length:285"});
    writeText(folder / "MARCHES.TXT", "Added later\n");
    std::vector<std::string> calls = infos(folder / "Marches.pc", 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "title:Added later");
}

// The accept test's reading serves the information of the same file only while the file is the
// one that was read.
TEST_F(GetInfosTest, AcceptedSongIsReadAgainWhenItChanged) {
    writeMidiFile(folder / "piece.mid", "A Fine Piece", 96);
    EXPECT_TRUE(acceptSong((folder / "piece.mid").c_str()));
    // For a MIDI song the title is the first message, ahead of the length.
    EXPECT_EQ(infos(folder / "piece.mid", 1)[0], "title:A Fine Piece");

    EXPECT_TRUE(acceptSong((folder / "piece.mid").c_str()));
    // The new title and longer note change the file's size as well as its time, so the difference
    // does not rest on the clock's resolution alone.
    writeMidiFile(folder / "piece.mid", "A Longer Better Piece", 960);
    std::vector<std::string> calls = infos(folder / "piece.mid", 1);
    EXPECT_EQ(calls[0], "title:A Longer Better Piece");
    // 960 ticks at 96 per beat are 10 beats of 500 ms, so 5000 plus 1.
    EXPECT_EQ(calls[1], "length:5001");

    EXPECT_TRUE(acceptSong((folder / "piece.mid").c_str()));
    // A song that was accepted and then deleted must give nothing, not the information read
    // earlier.
    std::filesystem::remove(folder / "piece.mid");
    EXPECT_EQ(infos(folder / "piece.mid", 0), std::vector<std::string>{});
    EXPECT_FALSE(acceptSong((folder / "missing.mid").c_str()));
    EXPECT_FALSE(acceptSong(nullptr));
}

TEST_F(GetInfosTest, TitleRulesOfTheCompanionLine) {
    // With the base "j1-rolls" the title is the part after "@", cut before "(" with the space
    // kept; with "rolls" the same text gives "J1", the part before "@". An empty field between
    // bars is still sent ("composer::"), a field absent at the end is not. An empty line gives no
    // fields, yet the answer is 1 with format and tempo sent, unlike a line number past the end.
    struct Case {
        const char *base; // the companion is base + ".txt"
        int line;
        const char *text;
        std::vector<std::string> fields; // everything between the length and the format
    } cases[] = {
        {"j1-rolls", 3, "J1@Tango (part 2)|Composer", {"title:Tango ", "composer:Composer:256,0,0"}},
        {"j1-rolls",
         4,
         "J1@Milonga|Composer|Pianist",
         {"title:Milonga", "pianist:Pianist:256,0,0", "composer:Composer:256,0,0"}},
        {"rolls", 5, "J1@Tango (part 2)|Composer", {"title:J1", "composer:Composer:256,0,0"}},
        {"rolls", 6, "Only a title", {"title:Only a title"}},
        {"rolls", 7, "Title||Pianist", {"title:Title", "pianist:Pianist:256,0,0", "composer::256,0,0"}},
        {"rolls", 8, "", {}},
    };
    for (const Case &c : cases) {
        std::string song = c.base + std::to_string(c.line) + ".pc";
        SCOPED_TRACE(song);
        std::string lines;
        // As many filler lines as the line number put the case's text exactly at that zero-based
        // line.
        for (int i = 0; i < c.line; i++)
            lines += "filler\n";
        writeText(folder / (std::string(c.base) + ".txt"), lines + c.text + "\n");
        writePianocorderFile(folder / song, 10, 4500);
        std::vector<std::string> calls = infos(folder / song, 1);
        // Guards the range below: begin() + 1 and end() - 2 drop the length, the format and the
        // tempo, and with fewer than three calls they would cross.
        ASSERT_GE(calls.size(), 3u);
        std::vector<std::string> fields(calls.begin() + 1, calls.end() - 2);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST_F(GetInfosTest, CharacterRepairGivesTheHostUtf8) {
    struct Case {
        // The sharp s literals are split before the "e" because a \x escape takes every hex digit
        // that follows and would swallow it.
        const char *line;
        const char *title;
    } cases[] = {
        {"Caf\xC3\xA9 \xC3\x89t\xC3\xA9", "Caf\xC3\xA9 \xC3\x89t\xC3\xA9"}, // UTF-8 accents survive
        {"Dvo\xC5\x99\xC3\xA1k", "Dvor\xC3\xA1k"},                          // r caron becomes r
        {"Stra\xC3\x9F"
         "e",
         "Stra\xC3\x9F"
         "e"},                                 // sharp s
        {"Caf\xE9", "Caf\xC3\xA9"},            // a Windows-1252 list
        {"Price \xE2\x82\xAC 5", "Price . 5"}, // other sequences become "."
        {"Two\xC3\xA9\xC3\xA8", "Two."},       // adjacent repaired bytes form a run
        {"Cut here\rnot this", "Cut here"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(index);
        // Cases are told apart by a letter, not a digit: a digit would select another line of the
        // one-line companion.
        std::string name = std::string("repair") + static_cast<char>('a' + index++);
        writeText(folder / (name + ".txt"), std::string(c.line) + "\n");
        writePianocorderFile(folder / (name + ".pc"), 10, 4500);
        std::vector<std::string> calls = infos(folder / (name + ".pc"), 1);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1], std::string("title:") + c.title);
    }
}

TEST_F(GetInfosTest, FrameSongLengths) {
    // Zero frames still give 1, the added millisecond. 0xFFFFFFFF frames would last about 122
    // billion ms, so the length is held at the largest int32_t, 2147483647.
    struct Case {
        uint32_t frames;
        uint16_t rate;
        bool halfSpeed;
        const char *length;
    } cases[] = {
        {4500, 4500, false, "length:128001"},
        {4500, 4500, true, "length:256002"}, // the tape signal plays twice as long
        {0, 4500, false, "length:1"},
        {1000, 5000, false, "length:25601"},
        // Declared frames beyond those present still count.
        {0xFFFFFFFFu, 4500, false, "length:2147483647"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(index);
        // Set for every case, so the half-speed case does not carry over into the ones after it.
        HalfSpeed.setValueAsInt(c.halfSpeed ? 1 : 0);
        std::filesystem::path song = folder / ("length" + std::to_string(index++) + ".pc");
        writePianocorderFile(song, c.frames, c.rate);
        std::vector<std::string> calls = infos(song, 0); // no companion file
        EXPECT_EQ(calls, std::vector<std::string>{c.length});
    }
}

TEST_F(GetInfosTest, WithoutCompanionTextOnlyTheLengthIsGiven) {
    writePianocorderFile(folder / "alone.pc", 4500, 4500);
    EXPECT_EQ(infos(folder / "alone.pc", 0), std::vector<std::string>{"length:128001"});
    // A song name without extension has no companion either.
    writePianocorderFile(folder / "noextension", 4500, 4500);
    // The companion is there on purpose: a song without an extension must ignore it even though
    // the names would match.
    writeText(folder / "noextension.txt", "Never read\n");
    EXPECT_EQ(infos(folder / "noextension", 0), std::vector<std::string>{"length:128001"});
    // A declared data rate of 0 gives no length.
    writePianocorderFile(folder / "norate.pc", 4500, 0);
    // The length divides by the rate, so with a rate of 0 not even the length message is sent.
    EXPECT_EQ(infos(folder / "norate.pc", 0), std::vector<std::string>{});
}

TEST_F(GetInfosTest, LongLinesUseTheirStartAndCountOnce) {
    // Of the 1500 characters, 1023 are kept as the title.
    std::string longTitle(1500, 'x');
    writeText(folder / "long.txt", longTitle + "\nSecond\n");
    writePianocorderFile(folder / "long.pc", 10, 4500);
    std::vector<std::string> calls = infos(folder / "long.pc", 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "title:" + std::string(1023, 'x'));
    writePianocorderFile(folder / "long1.pc", 10, 4500);
    calls = infos(folder / "long1.pc", 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "title:Second");
}

// Event songs --------------------------------------------------------------------------------

TEST_F(GetInfosTest, MidiSongTitleLengthAndFormat) {
    writeMidiFile(folder / "my_song_12.mid", "My Song", 96);
    // MIDI songs report the title before the length, the reverse of Pianocorder songs. The single
    // note lasts 96 ticks, so 500 ms plus 1.
    const std::vector<std::string> expected = {
        "title:My Song",
        "length:501",
        "format:Standard MIDI file",
        "piano channels:1:256,0,0",
        "number:TempoPercent:100,0,0,0",
    };
    EXPECT_EQ(infos(folder / "my_song_12.mid", 1), expected);

    // "MY SONG" scores 8 against the file name's 10: the file name stays.
    writeMidiFile(folder / "my_song_12.mid", "MY SONG", 96);
    // Half speed doubles the finished length, added millisecond included: 501 becomes 1002.
    HalfSpeed.setValueAsInt(1);
    // When the file name wins no title message is sent, so the list starts with the length. The
    // tempo stays at 100 in spite of half speed.
    const std::vector<std::string> untitled = {
        "length:1002",
        "format:Standard MIDI file",
        "piano channels:1:256,0,0",
        "number:TempoPercent:100,0,0,0",
    };
    EXPECT_EQ(infos(folder / "my_song_12.mid", 1), untitled);
}

TEST_F(GetInfosTest, MidiTitlesCleanedOrRefused) {
    // Outer blanks are removed and inner runs shrink to one space. "Sonata" alone is refused,
    // while with a number it is kept.
    struct Case {
        const char *title;
        const char *shown; // NULL: refused or beaten by the file name
    } cases[] = {
        {"  Sonata   No.2 ", "title:Sonata No.2"},
        {"Untitled", nullptr},
        {"Etude for piano", nullptr},
        {"Sonata", nullptr},
        {"Piano Concerto", "title:Piano Concerto"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::path song = folder / ("t" + std::to_string(index++) + ".mid");
        writeMidiFile(song, c.title, 96);
        // The answer is 1 even when the title is refused, since length and format are still
        // reported.
        std::vector<std::string> calls = infos(song, 1);
        ASSERT_FALSE(calls.empty());
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // first message is not a title.
        if (c.shown != nullptr)
            EXPECT_EQ(calls[0], c.shown);
        else
            EXPECT_EQ(calls[0].rfind("title:", 0), std::string::npos) << calls[0];
    }
}

TEST_F(GetInfosTest, MidiFilesFollowHandleMidiFiles) {
    writeMidiFile(folder / "piece.mid", "A Fine Piece", 96);
    // The file stays the same throughout, so the setting alone decides between no messages and all
    // five: title, length, format, piano channels and tempo.
    HandleMIDIFiles.setValueAsInt(0);
    EXPECT_EQ(infos(folder / "piece.mid", 0), std::vector<std::string>{});
    HandleMIDIFiles.setValueAsInt(1);
    EXPECT_EQ(infos(folder / "piece.mid", 1).size(), 5u);
}

TEST_F(GetInfosTest, UnreadableSongsGiveNothing) {
    // The text lacks the PIANOCORDER header, so the extension alone does not make it a song.
    writeText(folder / "junk.pc", "not a song at all");
    EXPECT_EQ(infos(folder / "junk.pc", 0), std::vector<std::string>{});
    EXPECT_EQ(infos(folder / "missing.mid", 0), std::vector<std::string>{});
    // Here the recorder answers with an empty playstring rather than a null one.
    EXPECT_EQ(infos("", 0), std::vector<std::string>{});
    // Called directly because infos always passes a real recorder.
    EXPECT_EQ(getInfos(nullptr), 0);
}

} // namespace
