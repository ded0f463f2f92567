// Song start, requests, idle content and the activity measure of the LED composer.
#include "tests/klavex/display/composer/composer_fixture.h"

using namespace SuperscanCode;

namespace {

class LedComposerTest : public ComposerFixture {};

TEST_F(LedComposerTest, TitleFormsFromTheGivenTitle) {
    struct Case {
        const char *given;
        const char *title;
        const char *quoted;
        const char *display;
    };
    const Case cases[] = {
        {"Maple Leaf Rag.MID", "Maple Leaf Rag", "\"Maple Leaf Rag\"", " \"Maple Leaf Rag\" "},
        {"tango.mid", "tango", "\"tango\"", "     \"tango\"      "},
        {"waltz.Esq", "waltz", "\"waltz\"", "     \"waltz\"      "},
        {"A .MID Story", "A .MID Story", "\"A .MID Story\"", "  \"A .MID Story\"  "},
        {"x.fil.smf", "x.fil", "\"x.fil\"", "     \"x.fil\"      "},
        {"*Medley", "*Medley", "*Medley", "     *Medley      "},
        {"Seventeen letters", "Seventeen letters", "\"Seventeen letters\"", "Seventeen letters "},
        {"Eighteen  letters!", "Eighteen  letters!", "\"Eighteen  letters!\"", "Eighteen  letters!"},
        {"A title of twenty-five ch", "A title of twenty-five ch", "\"A title of twenty-five ch\"",
         "\"A title of twenty-five ch\""},
    };
    for (const Case &c : cases) {
        start(c.given);
        EXPECT_EQ(composer.songState().title, c.title) << c.given;
        EXPECT_EQ(composer.songState().quotedTitle, c.quoted) << c.given;
        EXPECT_EQ(composer.songState().displayTitle, c.display) << c.given;
    }
}

TEST_F(LedComposerTest, KeywordFlagsBySubstringOfTheUpperCaseTitle) {
    struct Case {
        const char *title;
        bool love, winter, march;
    };
    const Case cases[] = {
        {"Maple Leaf rag", false, false, true},
        {"Gloves Off", true, false, false},
        {"Jingle Bells", false, true, false},
        {"Stars and Stripes March", false, false, true},
        {"Heartbreak Xmas Bounce", true, true, true},
        {"Nocturne", false, false, false},
        {"Thug Life", true, false, false}, // "HUG" inside a word counts
    };
    for (const Case &c : cases) {
        start(c.title);
        EXPECT_EQ(composer.songState().love, c.love) << c.title;
        EXPECT_EQ(composer.songState().winter, c.winter) << c.title;
        EXPECT_EQ(composer.songState().march, c.march) << c.title;
    }
}

TEST_F(LedComposerTest, ShortPianistNameAndPieceWord) {
    struct Case {
        const char *pianist;
        const char *shortName;
    };
    const Case cases[] = {{"John Smith", "JOHN"},    {"The Blue Notes", ""},    {"Cher", ""},
                          {"Ann / Bob Lee", ""},     {"Thomas Waller", "FATS"}, {"", ""},
                          {"mary ann jones", "MARY"}};
    for (const Case &c : cases) {
        start("Song", "", c.pianist);
        EXPECT_EQ(composer.songState().pianistShort, c.shortName) << c.pianist;
    }
    start("Song", "Words/Music");
    EXPECT_EQ(composer.songState().pieceWord, "song");
    start("Song", "Scott Joplin", "John Smith");
    EXPECT_EQ(composer.songState().pieceWord, "piece");
    EXPECT_EQ(composer.songState().pianistUpper, "JOHN SMITH");
}

TEST_F(LedComposerTest, StartQueuesOpeningCodesAndTitleAccents) {
    // The same title as Windows-1252 bytes and as UTF-8.
    for (std::string title : {std::string("Caf\xE9"), std::string("Caf\xC3\xA9")}) {
        start(title);
        EXPECT_EQ(composer.songState().title, "Caf\xE9");
        const auto &bytes = queue();
        ASSERT_EQ(bytes.size(), 12u + 14u);
        EXPECT_EQ(bytes[0], CLEAR);
        for (int i = 1; i < 12; ++i)
            EXPECT_EQ(bytes[i], FAST_ON);
        EXPECT_EQ(bytes[12], DEFINE_GLYPH);
        EXPECT_EQ(bytes[13], 0x69);
        EXPECT_EQ(std::string(bytes.begin() + 14, bytes.end()), "0E1535550C00");
    }
}

TEST_F(LedComposerTest, UserTextAccentsAreDefinedAtTheStart) {
    // UTF-8 "Noël à Zürich": e diaeresis, a grave and u diaeresis, in table order; the title's
    // e acute comes first.
    composer.setUserText("No\xC3\xABl \xC3\xA0 Z\xC3\xBCrich");
    EXPECT_EQ(composer.songState().userText, "No\xEBl \xE0 Z\xFCrich");
    start("Caf\xE9");
    std::vector<uint8_t> defined;
    for (const DisplayToken &token : tokenize(queue()))
        if (token.code == DEFINE_GLYPH)
            defined.push_back(static_cast<uint8_t>(token.arguments[0]));
    EXPECT_EQ(defined, (std::vector<uint8_t>{0xE9 & 0x7F, 0xEB & 0x7F, 0xE0 & 0x7F, 0xFC & 0x7F}));
}

TEST_F(LedComposerTest, TitleAccentsAreFoundInThePanelBytesOfTheTitle) {
    // UTF-8 "NIÑ”": in panel bytes N tilde is followed by a curly quote (0x94), a pair that would
    // read as UTF-8 again if the title were converted twice.
    start("NI\xC3\x91\xE2\x80\x9D");
    EXPECT_EQ(composer.songState().title, "NI\xD1\x94");
    auto tokens = tokenize(queue());
    ASSERT_EQ(tokens.back().code, DEFINE_GLYPH);
    EXPECT_EQ(static_cast<uint8_t>(tokens.back().arguments[0]), 0xD1 & 0x7F);
    EXPECT_EQ(tokens.back().arguments.substr(1), "1F2844225F00");
}

TEST_F(LedComposerTest, LyricAccentsAddOnlyLettersNotYetDefined) {
    start("Caf\xE9");
    drain();
    composer.defineAccents("\xE9t\xE9 \xF1o \xD1");
    auto tokens = tokenize(queue());
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(tokens[0].arguments[0]), 0xF1 & 0x7F); // table order: n tilde first
    EXPECT_EQ(static_cast<uint8_t>(tokens[1].arguments[0]), 0xD1 & 0x7F);
    drain();
    composer.defineAccents("\xF1");
    EXPECT_TRUE(queue().empty());
}

TEST_F(LedComposerTest, FirstIdleCallPicksAnAnnouncementThenTheIdleList) {
    start();
    // Every idle generator has shown just now, so only the announcements can run.
    for (const MessageEntry &entry : idleList())
        shared.lastShownOf(entry.id) = clock.wallSeconds();
    drain();
    composer.nextDisplayByte();
    EXPECT_FALSE(composer.songState().firstAfterStart);
    EXPECT_GT(queue().size(), 20u);
    // Later idle calls pick from the idle list: all refuse, nothing is queued, and the next
    // frame tries again.
    drain();
    clock.advanceMilliseconds(5000);
    EXPECT_EQ(composer.nextDisplayByte(), 0);
    EXPECT_TRUE(queue().empty());
    for (const MessageEntry &entry : idleList())
        shared.lastShownOf(entry.id) = 0;
    composer.nextDisplayByte();
    EXPECT_FALSE(queue().empty());
}

// A pick asks each generator at most once (a refusal holds for the whole pick) but draws all its
// random numbers: after a pick in which everything refused, the generator stands 101 draws on.
TEST_F(LedComposerTest, APickDrawsOneRandomNumberPerAttempt) {
    start();
    for (const MessageEntry &entry : idleList())
        shared.lastShownOf(entry.id) = clock.wallSeconds();
    drain();
    composer.nextDisplayByte(); // the announcement
    drain();
    clock.advanceMilliseconds(5000);
    // Many seeds: in some picks every entry has refused before the last attempt.
    for (uint32_t seed = 1; seed <= 300; seed++) {
        composer.seedRandom(seed);
        ASSERT_EQ(composer.nextDisplayByte(), 0);
        ASSERT_TRUE(queue().empty());
        LedRandom expected(seed);
        for (int i = 0; i < LedComposer::PICK_ATTEMPTS; i++)
            expected.next();
        ASSERT_EQ(composer.output().randomInt(0, LedRandom::MAX), expected.randomInt(0, LedRandom::MAX))
            << "seed " << seed;
    }
}

TEST_F(LedComposerTest, InformationRequestsCycleAnnouncementTimeAndElapsedTime) {
    start("Maple Leaf Rag", "Scott Joplin", "John Smith", "Roll 99");
    composer.setElapsedSeconds(3725);
    composer.requestInfo();
    composer.nextDisplayByte();
    std::string text = printedText(queue());
    EXPECT_NE(text.find("PRESENT"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Maple Leaf Rag\", composed by Scott Joplin, played by John Smith, "
                        "transferred from Roll 99"),
              std::string::npos)
        << text;

    composer.requestInfo();
    composer.nextDisplayByte();
    EXPECT_EQ(printedText(queue()), "It is 2:00 PM");

    composer.requestInfo();
    composer.nextDisplayByte();
    text = printedText(queue());
    EXPECT_EQ(text, "ELAPSED TIME01:02:0901:02:1001:02:1101:02:1201:02:13");

    // Forced again at once: the interval and the announcement rule do not hold it back.
    composer.requestInfo();
    composer.nextDisplayByte();
    EXPECT_NE(printedText(queue()).find("\"Maple Leaf Rag\""), std::string::npos);
    // The request empties what was queued and ends with a short wait and a clear.
    const auto &bytes = queue();
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[bytes.size() - 2], CLEAR);
    EXPECT_EQ(bytes[bytes.size() - 1], FAST_ON);
    EXPECT_TRUE(composer.songState().newContent);
}

TEST_F(LedComposerTest, UserTextRequestWithCaretCodes) {
    composer.setUserText("Hello ^b^^x^7!");
    start();
    composer.requestUserText();
    EXPECT_EQ(composer.nextDisplayByte(), CLEAR); // the queue was emptied first
    std::deque<uint8_t> expected = {FAST_ON, CLEAR, FAST_ON, CLEAR, FAST_ON, 'H', 'E', 'L',
                                    'L',     'O',   ' ',     2,     '^',     'X', '!'};
    expected.insert(expected.end(), 130, 0);
    expected.push_back(CLEAR);
    expected.push_back(FAST_ON);
    EXPECT_EQ(queue(), expected);
}

TEST_F(LedComposerTest, UserTextWithoutCaretScrollsIn) {
    composer.setUserText("Hi");
    start();
    composer.requestUserText();
    composer.nextDisplayByte();
    auto tokens = tokenize(queue());
    ASSERT_GE(tokens.size(), 6u);
    EXPECT_EQ(tokens[5].code, SET_CURSOR);
    EXPECT_EQ(tokens[5].arguments, "I");
    EXPECT_EQ(printedText(queue()).substr(0, 2), "Hi");
}

TEST_F(LedComposerTest, EmptyUserTextShowsNothingButTheClears) {
    start();
    composer.requestUserText();
    composer.nextDisplayByte();
    EXPECT_EQ(printedText(queue()), "");
    EXPECT_EQ(queue().size(), 3u + 10u + 2u);
}

TEST_F(LedComposerTest, StoppedComposerOnlyDrains) {
    start();
    composer.stopSong();
    int pulled = 0;
    while (!queue().empty()) {
        composer.nextDisplayByte();
        ++pulled;
    }
    EXPECT_EQ(pulled, 12);
    composer.requestInfo();
    EXPECT_EQ(composer.nextDisplayByte(), 0);
    EXPECT_TRUE(queue().empty());
}

TEST_F(LedComposerTest, SongsWithLyricsGetNoIdleContent) {
    start("Karaoke", "", "", "", true);
    drain();
    EXPECT_EQ(composer.nextDisplayByte(), 0);
    EXPECT_TRUE(queue().empty());
}

PianocorderFrame frameWith(uint8_t keyByte2, uint8_t keyByte13, int bass, int treble) {
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[2] = keyByte2;
    frame.bytes[13] = keyByte13;
    frame.bytes[1] = 0x55; // the display byte does not count
    frame.setBassVolume(bass);
    frame.setTrebleVolume(treble);
    return frame;
}

TEST_F(LedComposerTest, ActivityCountsKeyChangesAndMeanVolume) {
    start();
    EXPECT_EQ(composer.currentActivity(), 16); // no changes, every volume 16
    // 180 frames alternating 8 key bits in byte 2 and 2 in byte 13, volumes 10 and 21 (mean 15).
    for (int i = 0; i < 180; ++i)
        composer.observeFrame(frameWith(i % 2 == 0 ? 0xFF : 0x00, i % 2 == 0 ? 0x03 : 0x00, 10, 21));
    EXPECT_EQ(composer.currentActivity(), 3 * 10 * 180 + 15);
    // The ring forgets: 180 calm frames later only the volume is left.
    for (int i = 0; i < 181; ++i)
        composer.observeFrame(frameWith(0, 0, 31, 31));
    EXPECT_EQ(composer.currentActivity(), 31);
}

TEST_F(LedComposerTest, VolumeBitsAreReadReversed) {
    start();
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[0] = 0x10; // bit 4 is the value's bit 0: bass volume 1
    frame.bytes[8] = 0x01; // bit 0 is the value's bit 4: treble volume 16
    for (int i = 0; i < 180; ++i)
        composer.observeFrame(frame);
    EXPECT_EQ(composer.currentActivity(), (1 + 16) / 2);
}

TEST_F(LedComposerTest, IdleContentStoresTheActivityForTheGenerators) {
    start();
    for (int i = 0; i < 180; ++i)
        composer.observeFrame(frameWith(i % 2 == 0 ? 0x0F : 0x00, 0, 16, 16));
    drain();
    composer.nextDisplayByte();
    EXPECT_EQ(composer.songState().activity, 3 * 4 * 180 + 16);
}

} // namespace
