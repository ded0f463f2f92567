// The catalogue's lists and its data tables read from the embedded files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klavex/display/catalogue/catalogue_files.h"
#include "klavex/display/catalogue/catalogue_tables.h"
#include "klavex/display/catalogue/message_catalogue.h"
#include "klavex/display/console/display_codes.h"

namespace {

// Keeps order and repeats, so one vector comparison checks both.
std::vector<std::string> namesOf(std::span<const MessageEntry> list) {
    std::vector<std::string> names;
    for (const MessageEntry &entry : list)
        names.emplace_back(entry.name);
    return names;
}

// Both lists are compared whole, so adding, removing or moving an entry means changing the
// expected names here too. TitleAlone stands five times among the 14 announcements, and those
// repeats are part of what is checked.
TEST(CatalogueListsTest, EntriesInTheirOrder) {
    EXPECT_EQ(namesOf(announcementList()),
              (std::vector<std::string>{"NowPlaying", "ThisIsCalled", "TapYourToes", "NameOfThis",
                                        "LetsListen", "TitleAlone", "TitleAlone", "TitleAlone", "TitleAlone",
                                        "TitleAlone", "ThisIs", "Heres", "TimeFor", "AreYouEnjoying"}));
    // No name occurs twice in this list, unlike the announcements.
    EXPECT_EQ(namesOf(idleList()), (std::vector<std::string>{"Holidays",
                                                             "MorningOrLate",
                                                             "Greeting",
                                                             "DateAndTime",
                                                             "TimeOnly",
                                                             "Zodiac",
                                                             "SongProgress",
                                                             "DontKissMe",
                                                             "PianocorderYears",
                                                             "ElapsedTime",
                                                             "DotClock",
                                                             "PoliceOfficer",
                                                             "Lottery",
                                                             "Quotation",
                                                             "HopeYouEnjoyed",
                                                             "YouJustHeard",
                                                             "HearItForComposer",
                                                             "HearItForPianist",
                                                             "Arcade",
                                                             "MoonLanding",
                                                             "Zigzag",
                                                             "Wave",
                                                             "Pendulums",
                                                             "Heartbeat",
                                                             "Ball",
                                                             "Bubbles",
                                                             "Hopper",
                                                             "Ripples",
                                                             "Tree",
                                                             "Arrows",
                                                             "Spinner",
                                                             "Chevrons",
                                                             "WonderfulDay",
                                                             "KnightRider",
                                                             "NoteStream",
                                                             "Train",
                                                             "Swirl",
                                                             "UserText"}));
}

TEST(CatalogueTablesTest, TextTables) {
    const CatalogueTables &tables = catalogueTables();
    ASSERT_EQ(tables.policeJokes.size(), 7u);
    for (const std::string &joke : tables.policeJokes) {
        // A joke carries its own quotation marks and needs at least one character between them.
        EXPECT_TRUE(joke.size() > 2 && joke.front() == '"' && joke.back() == '"') << joke;
        // The allowed set is printable ASCII except the backslash, so a tab, a stray carriage
        // return or an accented letter fails.
        EXPECT_EQ(joke.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`"
                                         "abcdefghijklmnopqrstuvwxyz{|}~"),
                  std::string::npos)
            << joke;
    }
    EXPECT_EQ(tables.zodiacAnimals,
              (std::vector<std::string>{"Rat", "Ox", "Tiger", "Rabbit", "Dragon", "Snake", "Horse", "Sheep",
                                        "Monkey", "Rooster", "Dog", "Pig"}));
    EXPECT_EQ(tables.lotteryNumbers, (std::vector<std::string>{"4", "8", "15", "16", "23", "42"}));
    ASSERT_EQ(tables.moonLandingLines.size(), 5u);
    // The quotation opens on the first line and closes on the fourth; the fifth is the attribution
    // and has no quotation marks.
    EXPECT_EQ(tables.moonLandingLines[0].front(), '"');
    EXPECT_EQ(tables.moonLandingLines[3].back(), '"');
    EXPECT_EQ(tables.moonLandingLines[4], "- Neil Armstrong");
    ASSERT_EQ(tables.bandleaderLines.size(), 2u);
    EXPECT_EQ(tables.bandleaderLines[0], "JUST LIKE ON");
    for (const auto *lines : {&tables.moonLandingLines, &tables.bandleaderLines})
        for (const std::string &line : *lines)
            EXPECT_LE(line.size(), 18u) << line; // each is shown at once
}

TEST(CatalogueTablesTest, NewYearDatesForEveryYear) {
    const CatalogueTables &tables = catalogueTables();
    // 2006 to 2050 is 45 years. With each year found below, the exact size leaves no room for a
    // duplicate or an extra year.
    ASSERT_EQ(tables.newYearDates.size(), 45u);
    for (int year = 2006; year <= 2050; ++year)
        EXPECT_NE(tables.newYear(year), nullptr) << year;
    // A year outside the table gives a null pointer, so callers must check before using the date.
    EXPECT_EQ(tables.newYear(2005), nullptr);
    struct Case {
        int year, month, day;
    };
    // The first and last years are among the samples, so a table shifted by a row would show up.
    for (Case c : {Case{2006, 1, 29}, Case{2022, 2, 1}, Case{2023, 1, 22}, Case{2050, 1, 23}}) {
        const NewYearDate *date = tables.newYear(c.year);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->month, c.month) << c.year;
        EXPECT_EQ(date->day, c.day) << c.year;
    }
}

// Other code may refer to glyphs by their place in a set, so a changed count here deserves a look
// at the scripts as well.
TEST(CatalogueTablesTest, GlyphSetsHaveTheirSizes) {
    const CatalogueTables &tables = catalogueTables();
    struct Case {
        const char *name;
        std::size_t count;
    };
    for (Case c : {Case{"notes", 10}, Case{"dotclock", 2}, Case{"knightrider", 3}, Case{"arcade", 19},
                   Case{"moonlanding", 19}, Case{"zigzag", 2}, Case{"wave", 2}, Case{"pendulum", 8},
                   Case{"heartbeat", 4}, Case{"ball", 1}, Case{"bubbles", 8}, Case{"hopper", 8},
                   Case{"ripples", 5}, Case{"tree", 6}, Case{"arrows", 2}, Case{"spinner", 2},
                   Case{"wonderfulday", 13}, Case{"train", 8}, Case{"swirl", 8}})
        EXPECT_EQ(tables.glyphs(c.name).size(), c.count) << c.name;
    // Knight Rider's glyphs are fixed: half cells and a full cell.
    const auto &knight = tables.glyphs("knightrider");
    // Stops the test before the indexing below if the set is short.
    ASSERT_EQ(knight.size(), 3u);
    // Each byte is one of six columns and its low seven bits are the rows, so 0x7F is a full
    // column. Three empty and three full columns make the right half of a cell.
    EXPECT_EQ(knight[0], (GlyphBytes{0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(knight[1], (GlyphBytes{0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x00}));
    EXPECT_EQ(knight[2], (GlyphBytes{0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
    // An unknown name gives an empty set, not an error.
    EXPECT_TRUE(tables.glyphs("unknown").empty());
}

TEST(CatalogueTablesTest, MotionScripts) {
    const CatalogueTables &tables = catalogueTables();
    ASSERT_EQ(tables.arcadeScript.size(), 20u);
    // The first seven steps put a single code in the first byte, counting up from 0x80 to 0x86,
    // with 0 in the second.
    for (int step = 0; step < 7; ++step) {
        EXPECT_EQ(tables.arcadeScript[step].bytes[0], 0x80 + step);
        EXPECT_EQ(tables.arcadeScript[step].bytes[1], 0);
    }
    // Steps are counted from 0 in the vector, so index 12 is the thirteenth. It is the sample with
    // three bytes in use.
    const ArcadeStep &thirteen = tables.arcadeScript[12];
    EXPECT_EQ(thirteen.position, 0);
    EXPECT_EQ(thirteen.bytes[0], 0x8E);
    EXPECT_EQ(thirteen.bytes[1], 0x90);
    EXPECT_EQ(thirteen.bytes[2], 0x80);
    EXPECT_EQ(tables.arcadeScript[19].position, 1);
    EXPECT_EQ(tables.arcadeScript[19].bytes[0], 0x20);

    // Indices 5 and 8 are samples from either side of a change of offset from 0 to 1.
    ASSERT_EQ(tables.flockScript.size(), 10u);
    EXPECT_EQ(tables.flockScript[5].offset, 0);
    EXPECT_EQ(tables.flockScript[5].bytes[0], 0x20);
    EXPECT_EQ(tables.flockScript[5].bytes[1], 0x87);
    EXPECT_EQ(tables.flockScript[8].offset, 1);
    EXPECT_EQ(tables.flockScript[8].bytes[1], 0x8C);

    // The sequence runs 1 to 4 and back, then 5 to 7 and back. Each number comes twice, and the
    // turning points 4 and 7 are held for two steps.
    EXPECT_EQ(tables.pendulumScript, (std::vector<int>{1, 2, 3, 4, 4, 3, 2, 1, 5, 6, 7, 7, 6, 5}));

    // One bounce: 13 rolls down, 12 up, 20 spaces, one ball and 19 frames of waiting.
    const auto &bounce = tables.bounceScript;
    // Counting bytes checks the make-up of the script but not its order; only the first byte is
    // tied to a place.
    auto count = [&](uint8_t byte) { return std::count(bounce.begin(), bounce.end(), byte); };
    EXPECT_EQ(bounce.front(), SuperscanCode::ROLL_HIDE);
    EXPECT_EQ(count(SuperscanCode::ROLL_DOWN), 13);
    EXPECT_EQ(count(SuperscanCode::ROLL_UP), 12);
    EXPECT_EQ(count(' '), 20);
    EXPECT_EQ(count(0x80), 1);
    EXPECT_EQ(count(0), 19);
}

TEST(CatalogueTablesTest, QuotationsFileIsWellFormed) {
    std::string_view file = catalogueFile("quotations.txt");
    ASSERT_FALSE(file.empty());
    // Counts newline characters, so the file's last line must end with one. Without it, a good
    // last line would give one quotation more than the count.
    std::size_t lines = 0;
    for (char c : file)
        lines += c == '\n';
    const auto &quotations = catalogueTables().quotations;
    EXPECT_EQ(quotations.size(), lines); // no line was dropped
    EXPECT_LE(quotations.size(), 1117u);
    for (const Quotation &q : quotations) {
        // Only the text must be present; an author may be empty.
        EXPECT_FALSE(q.text.empty());
        for (const std::string *part : {&q.text, &q.author})
            for (char c : *part)
                ASSERT_TRUE(c >= 32 && c < 127 && c != '"' && c != '\t') << q.text << " -- " << q.author;
    }
}

// Feeds each parser a mix of good and damaged input. Bad parts must be skipped without losing the
// good ones around them.
TEST(CatalogueParsersTest, BadLinesAreLeftOut) {
    // The line without a tab and the one with nothing before the tab are dropped. "Text" is kept
    // despite its carriage return, and "Alone" is kept with an empty author.
    EXPECT_EQ(parseQuotations("no tab here\n\tno text\nText\tAuthor\r\nAlone\t\n").size(), 2u);
    // The comment and the blank line do not count, which leaves only "line".
    EXPECT_EQ(parseTextLines("# comment\n\nline\r\n").size(), 1u);

    // Month 13, a missing day, a year that is no number and trailing text each lose their line.
    // 2022 and 2026 remain, the latter without a final newline.
    auto dates = parseNewYearDates("2022 2/1\n2023 13/1\n2024 2\nx 1/1\n2025 1/29 extra\n2026 2/17");
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1].year, 2026);

    // A block with a row of the wrong width, one with six rows, and a good one.
    std::string rows7 = "#.....\n.#....\n..#...\n...#..\n....#.\n.....#\n......\n";
    // Each row takes seven characters with its newline, so substr(7) cuts off the first row. The
    // first block is then a five-wide row plus six good ones, the second has six rows, and the
    // third is complete.
    GlyphSets sets = parseGlyphSets("[a]\n#....\n" + rows7.substr(7) + "\n" + rows7.substr(7) + "\n" + rows7);
    EXPECT_EQ(sets["a"].size(), 1u);
    // The top row is bit 0x40 and each row below is half that. The diagonal lights one row per
    // column, from 0x40 down to 0x02, and the blank seventh row leaves 0x01 clear.
    EXPECT_EQ(sets["a"][0], (GlyphBytes{0x40, 0x20, 0x10, 0x08, 0x04, 0x02}));
    EXPECT_TRUE(parseGlyphSets("#.....\n").empty()); // rows outside a section

    CatalogueTables tables;
    // An arcade line is kept or dropped whole: too few bytes, the non-hex 8G and the negative
    // position each cost the line. In the pendulum and bounce sections only the bad word goes, so
    // "1 9 -1 x 2" leaves 1 and 2. The unknown section adds nothing.
    parseScripts("[arcade]\n0 80 00\n0 8G 00 00\n0 -1 00 00\n1 80 81 82\n[pendulum]\n1 9 -1 x 2\n[bounce]\nD "
                 "w0 w9999 ZZ "
                 "-1 85 U\n[unknown]\n1 2 3\n",
                 tables);
    ASSERT_EQ(tables.arcadeScript.size(), 1u);
    EXPECT_EQ(tables.arcadeScript[0].bytes[2], 0x82);
    EXPECT_EQ(tables.pendulumScript, (std::vector<int>{1, 2}));
    // D and U become the roll codes and 85 is read as hex. The waits w0 and w9999 are refused and
    // add no zero bytes.
    EXPECT_EQ(tables.bounceScript,
              (std::vector<uint8_t>{SuperscanCode::ROLL_DOWN, 0x85, SuperscanCode::ROLL_UP}));
}

} // namespace
