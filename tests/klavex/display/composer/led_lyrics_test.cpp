// Lyric lines, gap fillers and praise for songs with lyrics.
#include <algorithm>

#include "tests/klavex/display/composer/composer_fixture.h"

using namespace SuperscanCode;

namespace {

// Each test begins with an empty queue: starting the song queues bytes of its own, and without the
// drain they would be counted in the exact sizes checked below.
class LyricsTest : public ComposerFixture {
  protected:
    void SetUp() override {
        start("Karaoke", "", "", "", true);
        drain();
    }

    double msPerFrame() { return composer.output().msPerFrame(); }

    // The printed text of every page: the text between two CLEAR codes.
    std::vector<std::string> pages() {
        // Text before the first CLEAR belongs to no page and is dropped, while text after the last
        // CLEAR still counts as one. Two CLEARs with nothing printed between them give an empty
        // page, which is why the expected lists below begin with "". Cursor positions are token
        // arguments, so they never get into the text.
        std::vector<std::string> result;
        std::string current;
        bool seen = false;
        for (const DisplayToken &token : tokenize(queue())) {
            if (token.code == CLEAR) {
                if (seen)
                    result.push_back(current);
                current.clear();
                seen = true;
            } else if (token.code >= 32 && token.code < 128) {
                current += static_cast<char>(token.code);
            }
        }
        if (seen)
            result.push_back(current);
        return result;
    }
};

// A frame lasts 128 / 4500 s, about 28.44 ms, so 2760 ms hold 97.03 frames, cut to 97. The eleven
// characters need far fewer, and the remainder is filled up so that the next line starts on time.
TEST_F(LyricsTest, ShortLineShowsAtOnceAndPadsToItsFrames) {
    // Budget 92% of 3000 ms = 2760 ms = 97 frames.
    double planned = composer.composeLyricLine("HELLO WORLD", 3000);
    EXPECT_EQ(queue().size(), 97u);
    // The return value is the time really queued, in whole frames, and not the 3000 ms asked for.
    EXPECT_DOUBLE_EQ(planned, 97 * msPerFrame());
    EXPECT_EQ(printedText(queue()), "HELLO WORLD");
    EXPECT_EQ(countCode(queue(), ROLL_HIDE), 1);
}

// Dropping the final mark leaves 18 characters, which start at (19 - 18) / 2 = 0. Token 3 is the
// cursor move, after CLEAR, FAST_ON and ROLL_HIDE.
TEST_F(LyricsTest, NineteenCharactersEndingInPunctuationShowAtOnce) {
    for (const char *line : {"ABCDEFGHIJKLMNOPQR!", "ABCDEFGHIJKLMNOPQR,", "ABCDEFGHIJKLMNOPQR'"}) {
        drain();
        composer.composeLyricLine(line, 3000);
        EXPECT_EQ(printedText(queue()), "ABCDEFGHIJKLMNOPQR") << line;
        EXPECT_EQ(tokenize(queue())[3].arguments, "0") << line;
    }
    drain();
    composer.composeLyricLine("ABCDEFGHIJKLMNOPQRS", 3000); // no punctuation: all 19 are shown
    EXPECT_EQ(printedText(queue()), "ABCDEFGHIJKLMNOPQRS");
}

// 19 characters need 19 x 1.05 = 19.95 frames and only 16 are there. The refusal comes before
// anything is queued or cleared, so the earlier 'Z' stays.
TEST_F(LyricsTest, LineWithoutTimeForItsCharactersIsNotShown) {
    composer.output().put('Z');
    // 460 ms are 16 frames, fewer than 1.05 per character.
    EXPECT_EQ(composer.composeLyricLine("ABCDEFGHIJKLMNOPQRS", 500), 0);
    EXPECT_EQ(queue(), (std::deque<uint8_t>{'Z'}));
}

TEST_F(LyricsTest, LongLineWithTimeRollsInAndScrollsTheRest) {
    const std::string line = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"; // 30 characters
    // 9000 ms: budget 8280 ms, 291 frames, 9.7 frames per character.
    double planned = composer.composeLyricLine(line, 9000);
    EXPECT_EQ(queue().size(), 291u);
    EXPECT_DOUBLE_EQ(planned, 291 * msPerFrame());
    EXPECT_EQ(printedText(queue()), line);
    EXPECT_EQ(countCode(queue(), ROLL_UP), 7); // even length
    EXPECT_EQ(countCode(queue(), ROLL_DOWN), 0);
    // The last 12 characters scroll in with gap 3 after a wait of 52 frames.
    auto tokens = tokenize(queue());
    // The panel takes the first 18 characters, so S, the 19th, is where scrolling begins.
    // Searching tokens instead of bytes keeps a cursor position from being taken for the letter.
    auto rest =
        std::find_if(tokens.begin(), tokens.end(), [](const DisplayToken &t) { return t.code == 'S'; });
    ASSERT_NE(rest, tokens.end());
    EXPECT_EQ(std::count_if(tokens.begin(), rest, [](const DisplayToken &t) { return t.code == 0; }), 7 + 52);
    // Gap 3 means three zero bytes after each character, which puts T four tokens after S.
    EXPECT_EQ(rest[1].code, 0);
    EXPECT_EQ(rest[3].code, 0);
    EXPECT_EQ(rest[4].code, 'T');
}

// Here the budget is 6700 - 720 = 5980 ms, where 92% would be 6164 ms. The 9000 ms line fits both
// rules, since 8% of 9000 is 720, but shorter lines such as 3800 ms keep to the 92%. At 7.0 frames
// per character the line is wiped in, against the roll at 9.7.
TEST_F(LyricsTest, WipeInForMediumTime) {
    // 6700 ms: budget 5980 ms, 210 frames, 7.0 frames per character for 30 characters.
    composer.composeLyricLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 6700);
    EXPECT_EQ(countCode(queue(), WIPE_HIDE), 1);
    EXPECT_EQ(countCode(queue(), WIPE_LEFTWARD), 6);
    EXPECT_EQ(queue().size(), 210u);
}

TEST_F(LyricsTest, PagesBreakAtSpaces) {
    // 48 characters in 122 frames: pages.
    composer.composeLyricLine("ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN", 3800);
    // The first page is exactly 18 characters wide, so the space after FOUR opens the second. That
    // one would end in the middle of EIGHT and is cut back to its last space. No character is
    // lost: 18 + 16 + 14 = 48.
    EXPECT_EQ(pages(),
              (std::vector<std::string>{"", "ONE TWO THREE FOUR", " FIVE SIX SEVEN ", "EIGHT NINE TEN"}));
    EXPECT_EQ(queue().size(), 122u);
}

TEST_F(LyricsTest, WordLongerThanThePanelIsSplitWhereThePageIsFull) {
    composer.composeLyricLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1855);
    EXPECT_EQ(pages(), (std::vector<std::string>{"", "ABCDEFGHIJKLMNOPQR", "STUVWXYZ"}));
}

// The 54 characters pass the test of 1.05 frames each (56.7 of 150), so the overrun shows only
// after pages are queued. Then the whole queue is emptied, the earlier 'Z' included, unlike a line
// refused at the start.
TEST_F(LyricsTest, LayoutThatOverrunsItsBudgetEmptiesTheQueue) {
    composer.output().put('Z');
    // Ten-letter words make short pages whose waits add up beyond the 150 frames.
    EXPECT_EQ(composer.composeLyricLine("AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE", 4650), 0);
    EXPECT_TRUE(queue().empty());
}

// The wait is six tenths of the frames, rounded down: 97 gives 58, and 16 gives 9.
TEST_F(LyricsTest, ShortGapWaitsThenTakesTheLineAway) {
    composer.fillGap(3000, true); // 97 frames: wait 58, gap 3
    const auto &bytes = queue();
    ASSERT_GE(bytes.size(), 60u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 58, [](uint8_t b) { return b == 0; }));
    EXPECT_NE(bytes[58], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], CLEAR);
    EXPECT_EQ(bytes.back(), FAST_ON);
    int effects = countCode(bytes, WIPE_LEFTWARD) + countCode(bytes, WIPE_RIGHTWARD) +
                  countCode(bytes, ROLL_UP) + countCode(bytes, ROLL_DOWN);
    // A wipe takes 6 codes and a roll takes 7, and which one comes is drawn at random.
    EXPECT_TRUE(effects == 6 || effects == 7) << effects;
    EXPECT_LE(bytes.size(), 97u);

    drain();
    composer.fillGap(500, true); // 16 frames: only the wait
    EXPECT_EQ(queue(), std::deque<uint8_t>(9, 0));
}

// The drain empties the queue but not the song state, so the second pass finds the glyphs already
// defined. Both passes have the same size because the definitions are paid for out of the filler's
// own frames.
TEST_F(LyricsTest, MediumGapDefinesNoteGlyphsOnlyTheFirstTime) {
    for (int pass = 0; pass < 2; ++pass) {
        drain();
        composer.fillGap(10000, true); // budget 9280 ms, 326 frames, 6 notes
        EXPECT_EQ(countCode(queue(), DEFINE_GLYPH), pass == 0 ? 10 : 0);
        EXPECT_EQ(queue().size(), 316u);
        std::string glyphs = printedText(queue(), true);
        int notes = 0;
        for (const DisplayToken &token : tokenize(queue())) {
            if (token.code >= 0x80) {
                EXPECT_TRUE(token.code <= 0x81 || (token.code >= 0x86 && token.code <= 0x89)) << token.code;
                ++notes;
            }
        }
        EXPECT_EQ(notes, 6);
    }
    EXPECT_TRUE(composer.songState().firstFillerDone);
}

TEST_F(LyricsTest, LongGapShowsAFillerNotesAndTheWayBack) {
    composer.fillGap(30000, true); // 1029 frames
    std::string text = printedText(queue());
    const std::vector<std::string> midSong = {"TAKE A BREAK...", "ENJOY THE MUSIC!", "TAKE A BREATHER...",
                                              "THAT'S IT FOR NOW!", "DON'T GO AWAY..."};
    const std::vector<std::string> back = {"IT'S TIME TO SING!", "HERE WE GO AGAIN!", "READY TO SING?",
                                           "NEXT VERSE!", "ONE MORE TIME!"};
    EXPECT_TRUE(std::any_of(midSong.begin(), midSong.end(), [&](const std::string &t) {
        return text.starts_with(t);
    })) << text;
    EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const std::string &t) {
        return text.ends_with(t);
    })) << text;
    EXPECT_EQ(countCode(queue(), DEFINE_GLYPH), 10);
    EXPECT_LE(queue().size(), 1029u);
    // The texts and transitions are drawn at random and differ in length, so only a range can be
    // checked.
    EXPECT_GE(queue().size(), 1029u - 200u);
    EXPECT_TRUE(std::all_of(queue().end() - 40, queue().end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(reported.empty());
}

TEST_F(LyricsTest, FillerLongerThanItsBudgetIsReportedAndDropped) {
    // The budget of 9280 ms holds just 72 frames at this rate, while ten definitions of 14 bytes
    // each take 140.
    composer.setDataRate(1000); // 128 ms per frame: the note glyphs alone take longer
    composer.fillGap(10000, true);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(reported,
              (std::vector<std::string>{"Formatting Error: Filler too long - please report this problem!"}));
}

// The gap is worth about 3.5 million frames. The bound is tested before a put and not within it,
// so the last put may run a few bytes past the limit.
TEST_F(LyricsTest, HugeGapStopsAtTheQueueBound) {
    composer.fillGap(100000000, false);
    EXPECT_GE(queue().size(), LedOutput::QUEUE_LIMIT);
    EXPECT_LT(queue().size(), LedOutput::QUEUE_LIMIT + 20);
}

TEST_F(LyricsTest, PraiseShowsOneOfItsTextsAndEndsClear) {
    const std::vector<std::string> texts = {"THANKS FOR SINGING", "THAT WAS FUN!",      "THAT WAS TERRIFIC!",
                                            "YOU SANG SO WELL!",  "YOU SOUNDED GREAT!", "YOU WERE AWESOME! ",
                                            "YOU'RE SO TALENTED", "THAT WAS SUPER!",    "THAT WAS GREAT!!!",
                                            "AWESOME SINGING!"};
    // Many seeds are tried so that different texts and transitions are drawn. The text is searched
    // for, not compared, because a transition may print spaces around it.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        drain();
        composer.seedRandom(seed);
        composer.praise(20000);
        std::string text = printedText(queue());
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string &t) {
            return text.find(t) != std::string::npos;
        })) << text;
        EXPECT_EQ(queue()[queue().size() - 2], CLEAR);
        EXPECT_EQ(queue().back(), FAST_ON);
    }
    drain();
    composer.praise(1000); // little time: only the transition
    std::string text = printedText(queue());
    // Scrolling out prints spaces, so the check is for anything other than a space.
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos) << text;
}

} // namespace
