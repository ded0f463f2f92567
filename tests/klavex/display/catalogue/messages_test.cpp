// The message generators on a fake clock: gates, intervals, the date-dependent messages and the
// well-formedness of everything they queue.
#include <algorithm>

#include "klavex/display/catalogue/catalogue_tables.h"
#include "tests/klavex/display/composer/composer_fixture.h"

using namespace SuperscanCode;

namespace {

class MessagesTest : public ComposerFixture {
  protected:
    MessagesTest() {
        start("Maple Leaf Rag", "Scott Joplin", "John Smith", "Roll 99");
        drain();
    }

    void at(std::time_t seconds) { clock.setWallSeconds(seconds); }

    // Runs a generator; returns the text it printed, or "(refused)".
    std::string run(MessageId id, bool forced = false) {
        drain();
        if (!composer.runGenerator(id, forced)) {
            EXPECT_TRUE(queue().empty()) << messageName(id) << " refused but queued bytes";
            return "(refused)";
        }
        return printedText(queue());
    }
};

TEST_F(MessagesTest, HolidaysByDate) {
    // Out of season it refuses, but only after its interval test, which records the time.
    at(utcTime(2026, 12, 9, 20, 0, 0));
    EXPECT_EQ(run(MessageId::Holidays), "(refused)");
    EXPECT_EQ(shared.lastShownOf(MessageId::Holidays), utcTime(2026, 12, 9, 20, 0, 0));
    at(utcTime(2026, 12, 9, 20, 0, 59));
    EXPECT_EQ(run(MessageId::Holidays), "(refused)");
    EXPECT_EQ(shared.lastShownOf(MessageId::Holidays), utcTime(2026, 12, 9, 20, 0, 0));

    at(utcTime(2026, 12, 15, 20, 0, 1));
    EXPECT_EQ(run(MessageId::Holidays), "Happy Holidays!");
    at(utcTime(2026, 12, 15, 20, 5, 0)); // even second
    EXPECT_EQ(run(MessageId::Holidays), "Season's Greetings");
    at(utcTime(2026, 12, 15, 20, 5, 30));
    EXPECT_EQ(run(MessageId::Holidays), "(refused)");
    at(utcTime(2026, 12, 31, 23, 0, 0));
    EXPECT_EQ(run(MessageId::Holidays), "Happy New Year!");
    at(utcTime(2027, 1, 1, 0, 30, 0));
    EXPECT_EQ(run(MessageId::Holidays), "Happy New Year!");
    at(utcTime(2027, 1, 2, 0, 30, 0));
    EXPECT_EQ(run(MessageId::Holidays), "(refused)");
}

TEST_F(MessagesTest, ZodiacAroundChineseNewYear) {
    at(utcTime(2022, 2, 1, 10));
    std::string text = run(MessageId::Zodiac);
    EXPECT_EQ(text.find("Happy CHINESE NEW YEAR!!This is the year of the Tiger"), 0u) << text;
    at(utcTime(2022, 1, 31, 10));
    text = run(MessageId::Zodiac, true);
    EXPECT_EQ(text.find("In Chinese culture, it is the year of the Ox"), 0u) << text;
    at(utcTime(2022, 3, 1, 10));
    EXPECT_EQ(run(MessageId::Zodiac, true).find("In Chinese culture, it is the year of the Tiger"), 0u);
    at(utcTime(2051, 3, 1, 10));
    EXPECT_EQ(run(MessageId::Zodiac, true), "(refused)");
}

TEST_F(MessagesTest, PianocorderYearsChangesOnJuly28) {
    at(utcTime(2023, 7, 27, 10));
    EXPECT_EQ(
        run(MessageId::PianocorderYears).find("Did you know the Pianocorder has been around for 45 years?"),
        0u);
    at(utcTime(2023, 7, 28, 10));
    EXPECT_NE(run(MessageId::PianocorderYears, true).find("been around for 46 years?"), std::string::npos);
}

TEST_F(MessagesTest, SongProgressBar) {
    // The bar is the last 18 characters printed; NEGATIVE_TOGGLE marks the filled part.
    auto bar = [&](int progress, std::vector<int> *togglePositions) {
        composer.setProgress(progress);
        run(MessageId::SongProgress, true);
        auto tokens = tokenize(queue());
        auto clear = std::find_if(tokens.rbegin(), tokens.rend(),
                                  [](const DisplayToken &t) { return t.code == CLEAR; });
        std::string text;
        for (auto it = clear.base(); it != tokens.end(); ++it) {
            if (it->code == NEGATIVE_TOGGLE)
                togglePositions->push_back(static_cast<int>(text.size()));
            else if (it->code >= 32 && it->code < 128)
                text += static_cast<char>(it->code);
        }
        return text;
    };
    std::vector<int> toggles;
    EXPECT_EQ(bar(0, &toggles), "        0%        ");
    EXPECT_TRUE(toggles.empty());
    toggles.clear();
    EXPECT_EQ(bar(100, &toggles), "       100%       ");
    EXPECT_EQ(toggles, std::vector<int>{0}); // all 18 negative
    toggles.clear();
    EXPECT_EQ(bar(50, &toggles), "        50%       ");
    EXPECT_EQ(toggles, (std::vector<int>{0, 9})); // 50 x 17 / 100 = 8 < 9
}

TEST_F(MessagesTest, ApplauseForPianist) {
    composer.setProgress(95);
    composer.startSong("Song", "", "Cher", "", false);
    composer.setProgress(95);
    at(utcTime(2026, 3, 10, 14, 0, 1));
    EXPECT_EQ(run(MessageId::HearItForPianist), "LET'S HEAR IT FOR !");
    at(utcTime(2026, 3, 10, 14, 0, 40));
    EXPECT_EQ(run(MessageId::HearItForPianist), "LET'S HEAR IT FOR CHER!");
    EXPECT_EQ(run(MessageId::HearItForComposer, true), "(refused)"); // no composer
}

TEST_F(MessagesTest, ForcedGeneratorsIgnoreTheirIntervalButNotTheirGate) {
    for (MessageId id : {MessageId::NowPlaying, MessageId::TimeOnly, MessageId::ElapsedTime}) {
        EXPECT_NE(run(id), "(refused)") << messageName(id);
        EXPECT_EQ(run(id), "(refused)") << messageName(id);
        EXPECT_NE(run(id, true), "(refused)") << messageName(id);
    }
    composer.setProgress(30);
    EXPECT_EQ(run(MessageId::TapYourToes, true), "(refused)"); // progress below 25 needed
    EXPECT_EQ(run(MessageId::DontKissMe, true), "(refused)");  // no love in the title
    EXPECT_EQ(run(MessageId::AreYouEnjoying, true), "(refused)");
    EXPECT_EQ(run(MessageId::YouJustHeard, true), "(refused)");
    at(utcTime(2026, 3, 10, 14, 1, 0));
    EXPECT_EQ(run(MessageId::Lottery, true), "(refused)"); // odd minute
    // Hopper's activity gate holds only unforced.
    composer.songState().activity = 0;
    EXPECT_EQ(run(MessageId::Hopper), "(refused)");
    EXPECT_NE(run(MessageId::Hopper, true), "(refused)");
}

TEST_F(MessagesTest, AnnouncementRuleComesAfterTheOwnInterval) {
    EXPECT_NE(run(MessageId::ThisIs), "(refused)");
    clock.advanceMilliseconds(5000);
    EXPECT_EQ(run(MessageId::NameOfThis), "(refused)");
    EXPECT_EQ(shared.lastShownOf(MessageId::NameOfThis), clock.wallSeconds()); // recorded all the same
    EXPECT_NE(run(MessageId::Heres), "(refused)");                             // no interval, no rule
    clock.advanceMilliseconds(16000);
    // 21 s after ThisIs the rule passes, but NameOfThis ran its own interval 16 s ago.
    EXPECT_EQ(run(MessageId::NameOfThis), "(refused)");
    EXPECT_NE(run(MessageId::LetsListen), "(refused)");
}

TEST_F(MessagesTest, QuotationWithItsAuthor) {
    std::string text = run(MessageId::Quotation);
    ASSERT_NE(text, "(refused)");
    const auto &quotations = catalogueTables().quotations;
    bool found = false;
    for (const Quotation &q : quotations) {
        std::string expected = "\"" + q.text + "\"" + std::string(29, ' ');
        if (!q.author.empty())
            expected += "--" + q.author;
        found = found || text == expected;
    }
    EXPECT_TRUE(found) << text;
    composer.setProgress(81);
    EXPECT_EQ(run(MessageId::Quotation, true), "(refused)");
}

TEST_F(MessagesTest, PoliceOfficerTellsOneOfTheJokes) {
    std::string text = run(MessageId::PoliceOfficer);
    EXPECT_EQ(text.find("THINGS YOU SHOULD NEVER SAY TO APOLICE OFFICER:---- #"), 0u) << text;
    int n = text[53] - '0';
    ASSERT_TRUE(n >= 1 && n <= 7);
    EXPECT_NE(text.find(catalogueTables().policeJokes[n - 1]), std::string::npos);
}

TEST_F(MessagesTest, DotClockShowsTheTimeAheadInCircles) {
    at(utcTime(2026, 3, 10, 14, 5, 9));
    ASSERT_NE(run(MessageId::DotClock), "(refused)");
    std::string circles = printedText(queue(), true);
    // First pass: 14:05:11 is 2, 5 and 11: 0010, 000101, 001011 (0x81 lit, 0x80 dark).
    auto bits = [](const char *pattern) {
        std::string s;
        for (const char *p = pattern; *p; ++p)
            s += *p == ' ' ? std::string(" ") : std::string(*p == '1' ? "{81}" : "{80}");
        return s;
    };
    EXPECT_EQ(circles.find(bits("0010 000101 001011")), 0u) << circles;
    EXPECT_NE(circles.find(bits("0010 000101 001100")), std::string::npos); // the next second
    // Each of the 15 passes fills at least one second of frames.
    EXPECT_GE(queue().size(), 15u * 35u);
}

TEST_F(MessagesTest, ZigzagAndWaveWaitAfterEveryPair) {
    struct Case {
        MessageId id;
        int second; // of the minute: its parity picks the wait
        int wait;
    };
    composer.songState().activity = 600;
    for (Case c : {Case{MessageId::Zigzag, 0, 3}, Case{MessageId::Zigzag, 1, 4}, Case{MessageId::Wave, 0, 3},
                   Case{MessageId::Wave, 1, 4}}) {
        at(utcTime(2026, 3, 10, 14, 0, c.second));
        ASSERT_NE(run(c.id, true), "(refused)") << messageName(c.id);
        auto tokens = tokenize(queue());
        auto edge = std::find_if(tokens.begin(), tokens.end(), [](const DisplayToken &t) {
            return t.code == SET_CURSOR && t.arguments == "I";
        });
        ASSERT_NE(edge, tokens.end());
        std::vector<uint8_t> codes;
        for (auto it = edge + 1; it != tokens.end() && it->code != ' '; ++it)
            codes.push_back(it->code);
        std::vector<uint8_t> expected;
        for (int i = 0; i < 130; ++i) {
            expected.push_back(0x80);
            expected.push_back(0x81);
            expected.insert(expected.end(), c.wait, 0);
        }
        EXPECT_EQ(codes, expected) << messageName(c.id) << " at second " << c.second;
        EXPECT_EQ(printedText(queue()), std::string(29, ' ')) << messageName(c.id); // then scrollOut
    }
}

TEST_F(MessagesTest, TreesStandAtDistinctRandomPositions) {
    // Every tree position is a draw of randomInt(0, 17), drawn again while taken, so no position
    // is favoured for standing next to a taken one: the end positions (half as likely per draw)
    // hold a tree equally often, and so do the inner ones.
    composer.songState().activity = 0;
    int holds[18] = {};
    const int songs = 1500;
    for (int song = 1; song <= songs; ++song) {
        composer.seedRandom(static_cast<uint32_t>(song) * 2654435761u);
        drain();
        ASSERT_TRUE(composer.runGenerator(MessageId::Tree, true));
        // The grown tree stays on layer B: a layer-B cursor move and glyph 0x85.
        const auto &bytes = queue();
        int trees = 0;
        bool taken[18] = {};
        for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
            if (bytes[i] != SET_CURSOR || bytes[i + 1] < 'J' || bytes[i + 2] != 0x85)
                continue;
            int position = bytes[i + 1] == '[' ? 17 : bytes[i + 1] - 'J';
            ASSERT_FALSE(taken[position]) << "song " << song;
            taken[position] = true;
            holds[position]++;
            trees++;
        }
        ASSERT_EQ(trees, 12);
    }
    EXPECT_NEAR(holds[0], holds[17], 0.05 * songs);
    EXPECT_NEAR(holds[1], holds[9], 0.05 * songs);
}

// Runs every generator in turn where its gate lets it, forced, and checks what it queues.
TEST_F(MessagesTest, EveryGeneratorQueuesAWellFormedStream) {
    composer.setUserText("Hello ^Bworld");
    composer.startSong("Love and Jingle Rag", "Music/Words", "John Smith", "Roll 1", false);
    at(utcTime(2026, 1, 1, 2, 0, 1)); // New Year's day, late at night, an even minute
    struct State {
        int progress;
        int activity;
    };
    const State states[] = {{50, 650}, {10, 100}, {95, 450}};
    for (int id = 0; id < MESSAGE_COUNT; ++id) {
        bool ranOnce = false;
        for (const State &state : states) {
            composer.songState().firstAfterStart = true;
            composer.setProgress(state.progress);
            composer.songState().activity = state.activity;
            drain();
            if (!composer.runGenerator(static_cast<MessageId>(id), true))
                continue;
            ranOnce = true;
            EXPECT_EQ(streamProblem(queue()), "") << messageName(static_cast<MessageId>(id));
            EXPECT_LT(queue().size(), 20000u) << messageName(static_cast<MessageId>(id));
            EXPECT_FALSE(queue().empty());
        }
        EXPECT_TRUE(ranOnce) << messageName(static_cast<MessageId>(id));
    }
}

} // namespace
