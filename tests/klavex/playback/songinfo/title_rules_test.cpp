// Cleaning, refusing and scoring event-song titles, and the companion file of a song.
#include <gtest/gtest.h>

#include "klavex/playback/songinfo/companion_text.h"
#include "klavex/playback/songinfo/title_rules.h"

namespace {

// White space of every kind tried here (blanks, tabs, CR, LF) collapses to one space and is
// trimmed at both ends, while the control characters 0x01 and 0x1F vanish without leaving a space,
// so "Rag\x01time\x1F" closes up to "Ragtime". A null pointer gives the same empty title as an
// empty string.
TEST(SongTitleRules, Cleaning) {
    const char *const cases[][2] = {
        {"  Sonata   No.2 ", "Sonata No.2"},
        {"\r\n\tNocturne\t\tin\r\nE", "Nocturne in E"},
        {"Rag\x01time\x1F", "Ragtime"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanSongTitle(c[0]), c[1]) << c[0];
    EXPECT_EQ(cleanSongTitle(nullptr), "");
}

// A refused word counts regardless of case when it is the whole title, and "piano" or "pianoforte"
// also at the end of one. At the start it does no harm: "Sonata" is refused, "Sonata No.2" is not.
TEST(SongTitleRules, Refusals) {
    struct Case {
        const char *title;
        bool refused;
    } cases[] = {
        {"Untitled", true},
        {"PIANO", true},
        {"Klavier", true},
        {"Etude for piano", true},
        {"Sonata", true},
        {"Song for pianoforte", true},
        {"", true},
        {"Piano Concerto", false},
        {"Sonata No.2", false},
        {"Two pianos and more", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isRefusedSongTitle(c.title), c.refused) << c.title;
}

TEST(SongTitleRules, ScoresAndRivalNames) {
    EXPECT_EQ(songTitleScore("MY SONG"), 8);
    EXPECT_EQ(songTitleScore("My Song"), 10);
    EXPECT_EQ(songTitleScore("my_song_12"), 10);
    // The string has 17 characters, 14 of them not letters, and both counts go into the score.
    EXPECT_EQ(songTitleScore("(a-b), \"c\"!?;:'_."), 17 + 14);

    // Both slash styles end the folder part, and the endings .mid and .esq go in either case.
    // Another ending stays in the name, and a path that ends in a slash comes back whole.
    EXPECT_EQ(titleRivalName("C:\\Songs\\my_song_12.mid"), "my_song_12");
    EXPECT_EQ(titleRivalName("/songs/my_song_12.MID"), "my_song_12");
    EXPECT_EQ(titleRivalName("/songs/tune.kar"), "tune.kar");
    EXPECT_EQ(titleRivalName("/songs/dance.ESQ"), "dance");
    EXPECT_EQ(titleRivalName("/songs/"), "/songs/");

    // The file name scores 10: "MY SONG" with 8 loses, "My Song" with 10 wins the tie. A refused
    // title loses even to the one-character name "1".
    EXPECT_FALSE(songTitleBeatsFileName("MY SONG", "/x/my_song_12.mid"));
    EXPECT_TRUE(songTitleBeatsFileName("My Song", "/x/my_song_12.mid"));
    EXPECT_FALSE(songTitleBeatsFileName("Untitled", "/x/1.mid"));
}

TEST(CompanionText, Locations) {
    struct Case {
        const char *song;
        bool found;
        const char *path;
        uint64_t line;
    } cases[] = {
        {"C:\\Rolls\\Ragtime12.pc", true, "C:\\Rolls\\Ragtime.txt", 12},
        {"/rolls/Waltz.pc", true, "/rolls/Waltz.txt", 0},
        {"/rolls/12.pc", true, "/rolls/.txt", 12},
        {"34.pc", true, ".txt", 34},
        {"/rolls/a.b7.pc", true, "/rolls/a.b.txt", 7},
        {"/rolls/v1.0 Waltz.pc", true, "/rolls/v1.0 Waltz.txt", 0},
        {"/rolls.d/song", false, "", 0},
        {"song", false, "", 0},
    };
    for (const Case &c : cases) {
        CompanionLocation location;
        ASSERT_EQ(companionLocationOf(c.song, location), c.found) << c.song;
        if (c.found) {
            EXPECT_EQ(location.path, c.path) << c.song;
            EXPECT_EQ(location.line, c.line) << c.song;
        }
    }
}

TEST(CompanionText, SplitFieldsAtTheirEdges) {
    CompanionFields fields = splitCompanionLine("A|B|C|D|E", false);
    EXPECT_EQ(fields.title, "A");
    EXPECT_EQ(fields.composer, "B");
    EXPECT_EQ(fields.pianist, "C");
    EXPECT_EQ(fields.sourceRoll, "D");

    // An @ ends the title when the flag is false; with true, the title is what follows it.
    fields = splitCompanionLine("Name@note", false);
    EXPECT_EQ(fields.title, "Name");
    EXPECT_FALSE(fields.hasComposer);

    fields = splitCompanionLine("J1@Tango", true);
    EXPECT_EQ(fields.title, "Tango");

    // A bar makes the field after it present, even when that field is empty.
    fields = splitCompanionLine("Title|", false);
    EXPECT_TRUE(fields.hasComposer);
    EXPECT_EQ(fields.composer, "");
    EXPECT_FALSE(fields.hasPianist);
}

} // namespace
