// The console's interpreter, driven tick by tick and observed through its LED panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/superscan_console.h"

using namespace SuperscanCode;

namespace {

// The seven rows of one visible column as a column byte (bit 6 = top row).
uint8_t columnAt(const LedPanel &panel, int column) {
    uint8_t bits = 0;
    // Row 0 contributes 0x40 and row 6 contributes 0x01, so a column with just its bottom LED lit
    // reads 0x01 and a full one 0x7F.
    for (int row = 0; row < LedPanel::ROWS; row++)
        if (panel.isLit(row, column))
            bits |= static_cast<uint8_t>(0x40 >> row);
    return bits;
}

// Position p covers columns 6p to 6p + 5, so position 17 ends at column 107, the right edge. The
// result has the layout of a font entry and can be compared with one directly.
GlyphColumns positionAt(const LedPanel &panel, int position) {
    GlyphColumns columns;
    for (int k = 0; k < 6; k++)
        columns[k] = columnAt(panel, position * 6 + k);
    return columns;
}

GlyphColumns inverted(const GlyphColumns &columns) {
    GlyphColumns result;
    // The mask keeps bit 7 clear, since a column has seven rows and the complement would set the
    // eighth bit too: 0x01 becomes 0x7E, not 0xFE.
    for (int k = 0; k < 6; k++)
        result[k] = static_cast<uint8_t>(~columns[k] & 0x7F);
    return result;
}

// Takes ints so that one list can mix codes, character literals and char variables; each value is
// cut to a byte as it is fed.
void feedBytes(SuperscanConsole &console, std::initializer_list<int> bytes) {
    for (int b : bytes)
        console.feedByte(static_cast<uint8_t>(b));
}

// Which columns of a full-block position are lit: "#" lit, "." dark, "?" partly lit.
std::string visibleColumns(const LedPanel &panel, int position) {
    // Works column by column, so it tells a wipe's progress when the position holds a full block.
    // A letter's partly lit columns would come out as '?'.
    std::string shown;
    for (int k = 0; k < 6; k++) {
        uint8_t column = columnAt(panel, position * 6 + k);
        shown += column == 0x7F ? '#' : column == 0 ? '.' : '?';
    }
    return shown;
}

const GlyphColumns BLANK{};
const GlyphColumns FULL{0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F};

class ConsoleTest : public ::testing::Test {
  protected:
    // The first tick of a console flips the blink phase (to 0); after it every tick takes codes
    // until one ends the tick, and the phase next changes 17 ticks later.
    void SetUp() override { console.tick(); }

    void feed(std::initializer_list<int> bytes) { feedBytes(console, bytes); }
    void feed(std::string_view text) {
        for (char c : text)
            console.feedByte(static_cast<uint8_t>(c));
    }
    // Feeds 14 bytes when given twelve digits: the code, the index and two hex digits for each
    // column from left to right. "7F41417F0001" gives the columns 0x7F, 0x41, 0x41, 0x7F, 0x00 and
    // 0x01. Fewer digits leave the definition incomplete in the queue.
    void defineGlyph(int index, std::string_view hexDigits) {
        feed({DEFINE_GLYPH, index});
        feed(hexDigits);
    }
    void ticks(int count) {
        for (int i = 0; i < count; i++)
            console.tick();
    }
    // Ticks until the queue is empty and every effect has run out.
    void drain() {
        // The state is read before each tick, so a console that is already idle is not ticked. The
        // blink phase is left out of the condition because it keeps changing on an idle console.
        // The bound turns an effect that does not end into a failure instead of a hang.
        for (int i = 0; i < 2000; i++) {
            SuperscanConsole::State s = console.state();
            if (!console.isBusy() && s.rollCounter == 0 && s.wipeCounter == 0 && s.scrollCounter == 0 &&
                s.pauseCounter == 0)
                return;
            console.tick();
        }
        FAIL() << "the console never became idle";
    }
    GlyphColumns position(int p) { return positionAt(console.panel(), p); }
    // A phase lasts 17 ticks, so 20 are enough to reach either one. These ticks also take queued
    // codes, so the queue should be empty if the test depends on when a code is read.
    void tickUntilBlinkPhase(int phase) {
        for (int i = 0; i < 20 && console.state().blinkPhase != phase; i++)
            console.tick();
        ASSERT_EQ(console.state().blinkPhase, phase);
    }

    SuperscanConsole console;
};

} // namespace

TEST_F(ConsoleTest, NineteenCharactersFillThePanelThenTheLastScrollsIn) {
    const std::string text = "ABCDEFGHIJKLMNOPQRS";
    // CLEAR has to go in before the text, because feeding it afterwards would drop the queued
    // letters. It uses up a tick of its own, so letter n appears on the n-th tick after it.
    feed({CLEAR});
    feed(text);
    console.tick(); // CLEAR
    for (int n = 1; n <= 18; n++) {
        console.tick();
        LedPanel panel = console.panel();
        ASSERT_EQ(positionAt(panel, n - 1), builtinFont[text[n - 1]]) << "after character " << n;
        if (n < 18) {
            ASSERT_EQ(positionAt(panel, n), BLANK) << "one character per tick";
        }
    }
    // Cursor 18 lies one past the last visible position, 17, so the next letter has to scroll the
    // panel.
    EXPECT_EQ(console.state().cursor, 18);

    // The 19th enters beyond the right edge; the panel moves left one column per tick.
    for (int step = 1; step <= 6; step++) {
        // After s steps the left edge shows column s of the text: step 5 gives column 5 of 'A' and
        // step 6 gives column 0 of 'B'. The first column of 'S' starts at 108, just outside, and
        // stands at 107 after step 1 and at 102 after step 6.
        console.tick();
        LedPanel panel = console.panel();
        ASSERT_EQ(columnAt(panel, 0), builtinFont[text[step / 6]][step % 6]) << "scroll step " << step;
        ASSERT_EQ(columnAt(panel, 108 - step), builtinFont['S'][0]) << "scroll step " << step;
    }
    console.tick();
    // One tick beyond the sixth step shows that the scroll has stopped: the origin has moved by
    // exactly one position of six columns, and each letter stands one position further left.
    EXPECT_EQ(console.state().origin, 6);
    for (int p = 0; p < 18; p++)
        EXPECT_EQ(position(p), builtinFont[text[p + 1]]) << "position " << p;
    EXPECT_FALSE(console.isBusy());
}

TEST_F(ConsoleTest, LongTextScrollsAroundTheRing) {
    // 78 characters: 360 columns pass the panel, more than the ring holds.
    std::string text;
    // The characters run from '0' to 'Z' and start again after 43, so the 18 on the panel all
    // differ and a column left over from an earlier pass would show.
    for (int i = 0; i < 78; i++)
        text += static_cast<char>('0' + i % 43);
    feed(text);
    drain();
    // Of the 78 characters the last 18 remain, starting at index 78 - 18 = 60.
    for (int p = 0; p < 18; p++)
        EXPECT_EQ(position(p), builtinFont[text[60 + p]]) << "position " << p;
}

TEST_F(ConsoleTest, ClearPurgesTextButKeepsCompleteGlyphDefinitions) {
    feed("XYZ");
    defineGlyph(5, "7F41417F0001");
    feed("W");
    feed({CLEAR, 0x85});
    // The purge happens while CLEAR is being fed, before any tick. X, Y, Z and W are gone; what
    // stays is the 14-byte definition, then CLEAR and the byte 0x85, which shows glyph 5.
    EXPECT_EQ(console.queuedBytes(), 14u + 2u);
    drain();
    EXPECT_EQ(position(0), (GlyphColumns{0x7F, 0x41, 0x41, 0x7F, 0x00, 0x01}));
    for (int p = 1; p < 18; p++)
        EXPECT_EQ(position(p), BLANK) << "position " << p;
}

TEST_F(ConsoleTest, PurgeCases) {
    struct Case {
        const char *name;
        std::vector<int> bytes;
        // Counted right after the last byte is fed and with no tick, so a clear that purges still
        // counts as one queued byte itself.
        size_t queuedAfter;
    };
    // Where CLEAR is fed twice after a put-glyph code, the first is the glyph index and the second
    // is the code that purges, which leaves one byte.
    const Case cases[] = {
        {"CLEAR_KEEP_FAST purges too", {'A', 'B', CLEAR_KEEP_FAST}, 1},
        {"a glyph index of 2 does not purge", {'A', 'B', DEFINE_GLYPH, CLEAR}, 4},
        {"a glyph index of 18 does not purge", {'A', DEFINE_GLYPH, CLEAR_KEEP_FAST}, 3},
        // Every argument byte is an argument, never a clear.
        {"a byte of 2 among the digits does not purge", {'A', DEFINE_GLYPH, 5, '7', 'F', CLEAR}, 6},
        {"a put-glyph index of 2 does not purge", {'A', PUT_CUSTOM_GLYPH, CLEAR}, 3},
        {"a put-glyph index of 18 does not purge", {'A', PUT_CUSTOM_GLYPH, CLEAR_KEEP_FAST}, 3},
        {"a cursor character of 2 does not purge", {'A', SET_CURSOR, CLEAR}, 3},
        {"a speed character of 18 does not purge", {'A', SET_SPEED, CLEAR_KEEP_FAST}, 3},
        {"a clear after a complete code purges", {'A', PUT_CUSTOM_GLYPH, CLEAR, CLEAR}, 1},
        // An argument of 11 is no glyph definition: the put-glyph code and the 13 letters go.
        {"an argument of 11 is not kept as a definition",
         {PUT_CUSTOM_GLYPH, DEFINE_GLYPH, 'A', 'B', 'C', 'D', 'E', 'F', 'A', 'B', 'C', 'D', 'E', 'F', 'A',
          CLEAR},
         1},
    };
    for (const Case &c : cases) {
        // A console for each case keeps the bytes left by one case out of the count, and out of
        // the argument tracking, of the next.
        SuperscanConsole fresh;
        for (int b : c.bytes)
            fresh.feedByte(static_cast<uint8_t>(b));
        EXPECT_EQ(fresh.queuedBytes(), c.queuedAfter) << c.name;
    }
}

TEST_F(ConsoleTest, PurgeKeepsDefinitionsInTheirOrder) {
    defineGlyph(1, "010101010101");
    feed("Q");
    defineGlyph(1, "020202020202");
    feed({CLEAR});
    // Two definitions of 14 bytes and the CLEAR make 29; the 'Q' between them is dropped.
    EXPECT_EQ(console.queuedBytes(), 29u);
    drain();
    // The later definition has to win. Had the purge turned the two around, glyph 1 would end up
    // with columns of 1.
    EXPECT_EQ(console.customGlyph(1), (GlyphColumns{2, 2, 2, 2, 2, 2}));
}

TEST_F(ConsoleTest, GlyphIndexTwoAfterDefineIsAnIndexNotAClear) {
    feed("AB");
    // The index byte has the same value as CLEAR. If it were taken for a clear, the queued 'A' and
    // 'B' would be lost and positions 0 and 1 would not show them.
    defineGlyph(CLEAR, "010203040506");
    feed({0x80 + CLEAR});
    drain();
    EXPECT_EQ(console.customGlyph(2), (GlyphColumns{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(position(0), builtinFont['A']);
    EXPECT_EQ(position(1), builtinFont['B']);
    EXPECT_EQ(position(2), (GlyphColumns{1, 2, 3, 4, 5, 6}));
}

TEST_F(ConsoleTest, PauseHoldsBytesUntilTheEightiethTick) {
    feed({PAUSE});
    feed("A");
    console.tick(); // reads PAUSE
    // Counting from the tick after the one that reads PAUSE, 79 ticks leave the panel blank. The
    // 80th, after the loop, ends the pause and takes the 'A' at once.
    for (int t = 1; t < 80; t++) {
        console.tick();
        ASSERT_EQ(position(0), BLANK) << "tick " << t << " after the pause";
    }
    console.tick();
    EXPECT_EQ(position(0), builtinFont['A']);
}

// Each roll runs twice and must give the same offsets: with step off a single code carries the
// whole roll, with step on seven codes are fed, one for each tick.
TEST_F(ConsoleTest, RollsMoveLayerAInAndOutOverSevenTicks) {
    struct Case {
        const char *name;
        bool startHidden;
        uint8_t code;
        int offsets[7]; // roll offset after each tick
    };
    // A positive offset moves the layer up and a negative one down, by that many rows; 16 stands
    // for hidden. At -6 just the top row of the letter shows, on the bottom row of the panel, and
    // at 6 just its bottom row shows, at the top.
    const Case cases[] = {
        {"up from hidden: enters from below", true, ROLL_UP, {-6, -5, -4, -3, -2, -1, 0}},
        {"up from shown: leaves upwards", false, ROLL_UP, {1, 2, 3, 4, 5, 6, 16}},
        {"down from hidden: enters from above", true, ROLL_DOWN, {6, 5, 4, 3, 2, 1, 0}},
        {"down from shown: leaves downwards", false, ROLL_DOWN, {-1, -2, -3, -4, -5, -6, 16}},
    };
    const GlyphColumns &a = builtinFont['A'];
    const GlyphColumns &z = builtinFont['Z'];
    for (const Case &c : cases) {
        for (bool stepOff : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stepOff ? ", step off" : ", step on"));
            // Cursor 'K' is position 1 of the overlay, one after 'J' for its position 0. The final
            // '1' takes the cursor back to layer A.
            SuperscanConsole roll;
            roll.tick();
            // 'A' on layer A at position 0, 'Z' on the overlay at position 1.
            feedBytes(roll, {stepOff ? STEP_OFF : STEP_ON, (int)'A', SET_CURSOR, (int)'K', (int)'Z',
                             SET_CURSOR, (int)'1'});
            if (c.startHidden)
                roll.feedByte(ROLL_HIDE);
            // At most eight setup bytes are queued, so ten ticks get through them even at one byte
            // a tick, and the roll codes fed next meet an empty queue.
            for (int i = 0; i < 10; i++)
                roll.tick();
            ASSERT_EQ(positionAt(roll.panel(), 0), c.startHidden ? BLANK : a);

            for (int i = 0; i < (stepOff ? 1 : 7); i++)
                roll.feedByte(c.code);
            for (int t = 0; t < 7; t++) {
                roll.tick();
                int offset = c.offsets[t];
                ASSERT_EQ(roll.state().rollOffset, offset) << "tick " << t;
                GlyphColumns expected{};
                // Bit 6 is the top row, so rolling up is a left shift, and the mask drops rows
                // pushed past the top: 0x41 at offset 1 gives 0x82 & 0x7F = 0x02. Rolling down
                // needs no mask, as rows fall off at bit 0.
                for (int k = 0; k < 6; k++) {
                    if (offset == 16)
                        expected[k] = 0;
                    else if (offset >= 0)
                        expected[k] = static_cast<uint8_t>((a[k] << offset) & 0x7F);
                    else
                        expected[k] = static_cast<uint8_t>(a[k] >> -offset);
                }
                LedPanel panel = roll.panel();
                ASSERT_EQ(positionAt(panel, 0), expected) << "tick " << t;
                ASSERT_EQ(positionAt(panel, 1), z) << "the overlay never rolls";
            }
            // An eighth tick shows that a roll left running by step off ends by itself and that a
            // hidden layer stays at 16 instead of coming back in.
            roll.tick();
            EXPECT_EQ(roll.state().rollOffset, c.offsets[6]) << "the roll stops";
        }
    }
}

// A wipe code hides a layer that is shown and reveals one that is hidden, so each direction is
// tried from both states. The order of the columns then follows from the direction alone.
TEST_F(ConsoleTest, WipesRevealAndHideColumnsOfEveryPosition) {
    struct Case {
        const char *name;
        bool startHidden;
        uint8_t code;
        const char *visible[6]; // columns of a position shown after each tick
    };
    const Case cases[] = {
        {"rightward from hidden: in left to right",
         true,
         WIPE_RIGHTWARD,
         {"#.....", "##....", "###...", "####..", "#####.", "######"}},
        {"leftward from hidden: in right to left",
         true,
         WIPE_LEFTWARD,
         {".....#", "....##", "...###", "..####", ".#####", "######"}},
        {"rightward from shown: out left to right",
         false,
         WIPE_RIGHTWARD,
         {".#####", "..####", "...###", "....##", ".....#", "......"}},
        {"leftward from shown: out right to left",
         false,
         WIPE_LEFTWARD,
         {"#####.", "####..", "###...", "##....", "#.....", "......"}},
    };
    for (const Case &c : cases) {
        for (bool stepOff : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stepOff ? ", step off" : ", step on"));
            SuperscanConsole wipe;
            wipe.tick();
            // Glyph 0 is a full block, so each column is either wholly lit or dark. Byte 0x80 puts
            // it at positions 0 and 1, and cursor 'L' selects position 2 of the overlay for the
            // third block.
            feedBytes(wipe, {DEFINE_GLYPH, 0, '7', 'F', '7', 'F', '7', 'F', '7', 'F', '7', 'F', '7', 'F',
                             0x80, 0x80, SET_CURSOR, 'L', 0x80});
            // The other run feeds no STEP_ON, so it relies on a new console starting with step on.
            if (stepOff)
                wipe.feedByte(STEP_OFF);
            if (c.startHidden)
                wipe.feedByte(WIPE_HIDE);
            for (int i = 0; i < 10; i++)
                wipe.tick();
            // With step off one code runs through all six columns; with step on each code moves
            // the wipe by one column, so six are needed.
            for (int i = 0; i < (stepOff ? 1 : 6); i++)
                wipe.feedByte(c.code);
            for (int t = 0; t < 6; t++) {
                wipe.tick();
                LedPanel panel = wipe.panel();
                // Both positions must show the same pattern, because a wipe works on the six
                // columns of every position at once and does not travel across the panel.
                for (int p : {0, 1}) {
                    ASSERT_EQ(visibleColumns(panel, p), c.visible[t]) << "position " << p << ", tick " << t;
                }
                ASSERT_EQ(positionAt(panel, 2), FULL) << "the overlay is never wiped";
            }
        }
    }
}

TEST_F(ConsoleTest, WipedOutTextComesBackFromTheSameSide) {
    defineGlyph(0, "7F7F7F7F7F7F");
    feed({0x80, STEP_OFF, WIPE_RIGHTWARD});
    ticks(8);
    ASSERT_EQ(visibleColumns(console.panel(), 0), "......");
    // Going out rightward, the left column went dark first. The same code brings the text back
    // beginning with that left column, not with the one that vanished last.
    feed({WIPE_RIGHTWARD});
    console.tick();
    EXPECT_EQ(visibleColumns(console.panel(), 0), "#.....");
    ticks(6);
    // The six ticks before this have brought in the other five columns, with one to spare, so the
    // leftward wipe starts from text that is fully shown.
    feed({WIPE_LEFTWARD});
    ticks(6);
    ASSERT_EQ(visibleColumns(console.panel(), 0), "......");
    feed({WIPE_LEFTWARD});
    console.tick();
    EXPECT_EQ(visibleColumns(console.panel(), 0), ".....#");
}

TEST_F(ConsoleTest, EffectsOffShowsLayerAAgain) {
    feed("AB");
    feed({WIPE_HIDE});
    ticks(3);
    EXPECT_EQ(position(0), BLANK);
    // Both codes are fed together but act a tick apart: EFFECTS_OFF ends its tick, so layer A can
    // be seen before ROLL_HIDE hides it again.
    feed({EFFECTS_OFF, ROLL_HIDE});
    console.tick();
    EXPECT_EQ(position(0), builtinFont['A']);
    console.tick();
    EXPECT_EQ(position(1), BLANK);
}

TEST_F(ConsoleTest, CustomMessageForms) {
    struct Case {
        const char *text;
        std::string stored;
    };
    // A text without a caret is stored behind 0x12 and 0x01, a clear and fast mode. One with a
    // caret is stored as its decoded bytes alone, where a caret followed by a letter gives the
    // letter's code less 0x40: 'B' (0x42) becomes 2 and 'b' (0x62) becomes 0x22. A doubled caret
    // gives one caret; "^7" and a caret at the end give nothing.
    const Case cases[] = {
        {"HELLO", std::string("\x12\x01HELLO")},
        {"", std::string("\x12\x01")},
        {"^^", "^"},
        {"a^7b", "ab"},
        {"^B^b", std::string("\x02\x22")},
        {"^Bhi^", std::string("\x02hi")},
        {"x^^^Cy", "x^y"},
        // Codes keep their arguments: glyph 3 is not a show-custom-message code.
        {"^G^C^C", std::string("\x07\x03")},
    };
    EXPECT_EQ(console.customMessage(), "CUSTOM MESSAGE");
    for (const Case &c : cases) {
        console.setCustomMessage(c.text);
        EXPECT_EQ(console.customMessage(), c.stored) << c.text;
    }
}

TEST_F(ConsoleTest, ShowCustomMessageTakesTheCodesPlace) {
    console.setCustomMessage("HI");
    feed("ABC");
    feed({SHOW_CUSTOM_MESSAGE});
    // The '!' is already queued when the message's clear code is carried out. That clear wipes ABC
    // off the panel but does not purge the queue, so the '!' survives and follows the message.
    feed("!");
    drain();
    // The message's CLEAR_KEEP_FAST and FAST_ON and its text come before the '!' fed after it.
    EXPECT_EQ(position(0), builtinFont['H']);
    EXPECT_EQ(position(1), builtinFont['I']);
    EXPECT_EQ(position(2), builtinFont['!']);
    EXPECT_EQ(position(3), BLANK);
    EXPECT_TRUE(console.state().fast);
}

TEST_F(ConsoleTest, ShowCustomMessageLeavesAHalfReceivedCodeItsArgument) {
    console.setCustomMessage("^EHI"); // FAST_OFF, then the text
    defineGlyph(9, "7F7F7F7F7F7F");
    feed({SHOW_CUSTOM_MESSAGE, PUT_CUSTOM_GLYPH});
    // Ticks are counted here instead of draining the queue, since the put-glyph code cannot be
    // carried out yet. The message itself goes in ahead of that code and is shown.
    ticks(10); // the put-glyph code waits for its index
    EXPECT_EQ(console.queuedBytes(), 1u);
    // This byte arrives after the message was inserted and must still be paired with the waiting
    // code. Taken alone it would not show glyph 9 at position 2.
    feed({9});
    drain();
    EXPECT_EQ(position(0), builtinFont['H']);
    EXPECT_EQ(position(1), builtinFont['I']);
    EXPECT_EQ(position(2), FULL);
    // Its index still counts as an argument: a 2 after a put-glyph code waiting behind the
    // message does not purge.
    feed({SHOW_CUSTOM_MESSAGE, PUT_CUSTOM_GLYPH, CLEAR});
    // No tick has run, so the message is not yet expanded and the three bytes just fed are all
    // still there.
    EXPECT_EQ(console.queuedBytes(), 3u);
}

TEST_F(ConsoleTest, CustomMessageThatAsksForItselfDoesNotStayBusy) {
    // A show-custom-message code that is not another code's argument is dropped from a stored
    // message, as "x^^^Cy" shows above. Nothing is left of this one, so showing it cannot queue
    // the same request again.
    console.setCustomMessage("^C^C");
    feed({SHOW_CUSTOM_MESSAGE});
    for (int t = 0; t < 100; t++)
        console.tick();
    EXPECT_EQ(console.queuedBytes(), 0u);
    EXPECT_FALSE(console.isBusy());
}

TEST_F(ConsoleTest, GlyphRedefinitionRefreshesCellsInPlace) {
    const GlyphColumns first{0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
    const GlyphColumns second{0x7F, 0x00, 0x7F, 0x00, 0x7F, 0x00};
    defineGlyph(1, "010204081020");
    feed({0x81});
    feed("A");
    // Glyph 1 now stands in three forms: plain at position 0, negative at position 2 and, through
    // cursor 'M', on the overlay at position 3. A redefinition has to reach both layers and keep
    // the inversion.
    feed({NEGATIVE_TOGGLE, 0x81, NEGATIVE_TOGGLE, SET_CURSOR, 'M', PUT_CUSTOM_GLYPH, 1});
    drain();
    EXPECT_EQ(position(0), first);
    EXPECT_EQ(position(1), builtinFont['A']);
    EXPECT_EQ(position(2), inverted(first));
    EXPECT_EQ(position(3), first);

    // A refresh ends the tick: the 'B' after it waits.
    feed({SET_CURSOR, '5'});
    defineGlyph(1, "7F007F007F00");
    feed("B");
    console.tick();
    EXPECT_EQ(position(0), second);
    EXPECT_EQ(position(1), builtinFont['A']);
    EXPECT_EQ(position(2), inverted(second));
    EXPECT_EQ(position(3), second);
    EXPECT_EQ(position(5), BLANK);
    console.tick();
    EXPECT_EQ(position(5), builtinFont['B']);

    // Text columns are never refreshed, and a glyph not on the panel does not end the tick.
    defineGlyph('A', "7F7F7F7F7F7F");
    feed("C");
    console.tick();
    // Custom glyph 'A' and the letter A share the number 65, but the letter was written from the
    // built-in font and must not change. The 'C' appearing in the same tick shows that the
    // definition did not end it.
    EXPECT_EQ(position(1), builtinFont['A']);
    EXPECT_EQ(position(6), builtinFont['C']);
}

TEST_F(ConsoleTest, GlyphIndexAndNegativeAttributeAreKeptApart) {
    const GlyphColumns five{0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    const GlyphColumns high{0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
    defineGlyph(5, "010101010101");
    defineGlyph(0x85, "404040404040");
    defineGlyph(127, "010101010101");
    // The same byte 0x85 means two things here: after the put-glyph code it is the full index
    // 0x85, on its own it is glyph 0x85 - 0x80 = 5.
    feed({PUT_CUSTOM_GLYPH, 0x85, 0x85, NEGATIVE_TOGGLE, 0xFF, NEGATIVE_TOGGLE});
    drain();
    EXPECT_EQ(position(0), high);           // glyph 0x85
    EXPECT_EQ(position(1), five);           // byte 0x85: glyph 5
    EXPECT_EQ(position(2), inverted(five)); // byte 0xFF written negative: glyph 127
    // Cell 12 is the first column of position 2. Glyph 127 written negative must still count as a
    // glyph there, or the redefinition below would not find it.
    EXPECT_NE(console.cell(12).glyphCode, SuperscanConsole::NOT_A_GLYPH);

    // Redefining glyph 5 leaves glyph 0x85 alone; redefining 0x85 and 127 refreshes them.
    defineGlyph(5, "030303030303");
    drain();
    EXPECT_EQ(position(0), high);
    EXPECT_EQ(position(1), (GlyphColumns{3, 3, 3, 3, 3, 3}));
    defineGlyph(0x85, "202020202020");
    defineGlyph(127, "101010101010");
    drain();
    EXPECT_EQ(position(0), (GlyphColumns{0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));
    EXPECT_EQ(position(2), inverted(GlyphColumns{0x10, 0x10, 0x10, 0x10, 0x10, 0x10}));
}

TEST_F(ConsoleTest, CustomMessageShowsAccentedLettersAsTheirGlyphCodes) {
    // UTF-8 e acute is Windows-1252 0xE9: custom glyph 0x69.
    struct Case {
        const char *text;
        std::string stored;
    };
    // The expected literals are split after the control bytes because a hex escape takes in every
    // hex digit that follows, and 'C', 'a' and 'f' are all hex digits.
    const Case cases[] = {
        {"Caf\xC3\xA9", std::string("\x12\x01"
                                    "Caf\xE9")},
        {"^Bcaf\xC3\xA9", std::string("\x02"
                                      "caf\xE9")},
        {"Caf\xE9", std::string("\x12\x01"
                                "Caf\xE9")}, // already panel bytes
    };
    for (const Case &c : cases) {
        console.setCustomMessage(c.text);
        EXPECT_EQ(console.customMessage(), c.stored) << c.text;
    }
}

TEST_F(ConsoleTest, InverseDisplayWithBlinkingText) {
    feed({BLINK_TOGGLE, 'A', BLINK_TOGGLE, 'B'});
    ticks(2);
    ASSERT_EQ(console.state().blinkPhase, 0);
    EXPECT_EQ(position(0), BLANK) << "blinking text is dark in phase 0";
    EXPECT_EQ(position(1), builtinFont['B']);
    tickUntilBlinkPhase(1);
    EXPECT_EQ(position(0), builtinFont['A']);

    // Inverse display swaps what the phases do to blinking text: in phase 1 it merges with the lit
    // background, and in phase 0 it stands out as dark strokes. Phase 1 has just begun, so the
    // tick that reads the code still falls within it.
    feed({INVERSE_ON});
    console.tick();
    ASSERT_EQ(console.state().blinkPhase, 1);
    EXPECT_EQ(position(0), FULL) << "blinking columns are fully lit in phase 1";
    EXPECT_EQ(position(1), inverted(builtinFont['B']));
    EXPECT_EQ(position(2), FULL);
    tickUntilBlinkPhase(0);
    EXPECT_EQ(position(0), inverted(builtinFont['A']));

    // Just a steady letter and an empty position are checked, since what the blinking 'A' shows
    // would depend on the phase.
    feed({INVERSE_OFF});
    console.tick();
    EXPECT_EQ(position(1), builtinFont['B']);
    EXPECT_EQ(position(2), BLANK);
}

TEST_F(ConsoleTest, NegativeAttributeInvertsLaterGlyphs) {
    // The toggles take no tick of their own, so two ticks write both letters. The first stays
    // inverted after the attribute is off again, because the attribute applies when a glyph is
    // written.
    feed({NEGATIVE_TOGGLE, 'A', NEGATIVE_TOGGLE, 'A'});
    ticks(2);
    EXPECT_EQ(position(0), inverted(builtinFont['A']));
    EXPECT_EQ(position(1), builtinFont['A']);
}

TEST_F(ConsoleTest, SetCursorCharacters) {
    struct Case {
        char argument;
        int cursor;
        bool layerB;
    };
    // Layer A runs from '0' to '9' and on from 'A' to 'I', layer B from 'J': 'Z' is 90 - 74 = 16
    // and the backslash 18. The bracket ']' would be 19 and is held at 18, the place just past the
    // right edge.
    const Case cases[] = {{'0', 0, false},  {'9', 9, false},  {'A', 10, false},
                          {'I', 18, false}, {'J', 0, true},   {'Z', 16, true},
                          {'[', 17, true},  {'\\', 18, true}, {']', 18, true}};
    for (const Case &c : cases) {
        feed({SET_CURSOR, '4'}); // a known start: position 4 on layer A
        feed({SET_CURSOR, c.argument});
        ticks(2);
        EXPECT_EQ(console.state().cursor, c.cursor) << c.argument;
        EXPECT_EQ(console.state().layerB, c.layerB) << c.argument;
        // Turning the cursor back into a character gives the argument again, except for ']': it
        // shares cursor 18 with the backslash, and one cursor can give back just one character.
        EXPECT_EQ(cursorCharacter(c.cursor, c.layerB) == c.argument, c.argument != ']') << c.argument;
    }
    // Cursor codes do not end a tick, so one tick reads both, and the state left by 'J' must
    // survive the 'a'.
    feed({SET_CURSOR, 'J', SET_CURSOR, 'a'});
    console.tick();
    EXPECT_EQ(console.state().cursor, 0) << "other characters change nothing";
    EXPECT_TRUE(console.state().layerB);
}

TEST_F(ConsoleTest, CodesWaitForTheirArguments) {
    feed({SET_CURSOR});
    console.tick();
    EXPECT_EQ(console.queuedBytes(), 1u);
    feed({'C'});
    // The waiting code and its argument are now taken together; 'C' is 10 + 2 = 12.
    console.tick();
    EXPECT_EQ(console.state().cursor, 12);

    defineGlyph(9, "7F7F7F7F7F7");
    ticks(3);
    // One digit is missing, so 13 of the 14 bytes wait, and no column is stored until the last
    // digit arrives.
    EXPECT_EQ(console.queuedBytes(), 13u);
    EXPECT_EQ(console.customGlyph(9), BLANK);
    // Complete now: the definition (of a glyph not on the panel) and the glyph go in one tick.
    feed({'F', 0x89});
    console.tick();
    EXPECT_EQ(console.customGlyph(9), FULL);
    EXPECT_EQ(position(12), FULL);
    EXPECT_FALSE(console.isBusy());
}

TEST_F(ConsoleTest, IdleAndSilentCodesDrainWithoutSpendingTicks) {
    // All the zeros and the codes after them must be taken within the single tick that also writes
    // the 'A'.
    for (int i = 0; i < 300; i++)
        feed({0});
    feed({8, 17, 26, 27, 28, 29, 30, 31, SET_SPEED, '5', FAST_ON, FAST_OFF, STEP_ON, STEP_OFF});
    feed("A");
    console.tick();
    EXPECT_FALSE(console.isBusy());
    EXPECT_EQ(position(0), builtinFont['A']);
    // Off is the later of the two step codes, so this also shows that silent codes are carried out
    // in the order they were fed.
    EXPECT_FALSE(console.state().step);
}

TEST_F(ConsoleTest, EmptyQueueRedrawsOnlyWhenTheBlinkPhaseChanges) {
    // The tick in SetUp may have signalled already; without this reset the first wait would report
    // that signal.
    console.redrawEvent().reset();
    std::vector<int> redrawTicks;
    for (int t = 1; t <= 51; t++) {
        bool changed = console.tick();
        // The wait has to use up the signal as well, or the tick after a redraw would still find
        // the event set and disagree with the tick's own result.
        EXPECT_EQ(console.redrawEvent().tryWait(), changed);
        if (changed)
            redrawTicks.push_back(t);
    }
    EXPECT_EQ(redrawTicks, (std::vector<int>{17, 34, 51}));
}

TEST_F(ConsoleTest, ClearCodesResetTheDisplayState) {
    struct Case {
        uint8_t code;
        bool fastAfter;
    };
    for (Case c : {Case{CLEAR, false}, Case{CLEAR_KEEP_FAST, true}}) {
        SuperscanConsole fresh;
        fresh.tick();
        // Sets the state away from its defaults, with the 'X' on the overlay through cursor 'M',
        // so that a clear which forgets a setting or a layer is noticed.
        feedBytes(fresh, {FAST_ON, STEP_OFF, INVERSE_ON, NEGATIVE_TOGGLE, BLINK_TOGGLE, SET_CURSOR, 'M', 'X',
                          WIPE_HIDE, ROLL_HIDE});
        for (int i = 0; i < 5; i++)
            fresh.tick();
        // The roll offset is set by the last code fed, so this confirms that the whole list has
        // been carried out before the clear goes in.
        ASSERT_TRUE(fresh.state().inverse && fresh.state().fast && fresh.state().rollOffset == 16);
        fresh.feedByte(c.code); // fed alone: a clear purges what is still queued
        fresh.tick();
        SuperscanConsole::State s = fresh.state();
        EXPECT_EQ(s.fast, c.fastAfter) << int(c.code);
        EXPECT_TRUE(s.step);
        EXPECT_FALSE(s.inverse || s.negativeAttribute || s.blinkAttribute || s.layerB);
        EXPECT_EQ(s.cursor, 0);
        // 63 is six set bits, as many as a position has columns, so no column stays wiped.
        EXPECT_EQ(s.wipeMask, 63);
        EXPECT_EQ(s.rollOffset, 0);
        EXPECT_EQ(fresh.panel().litCount(), 0);
    }
}

TEST_F(ConsoleTest, ResetBlanksEverythingButKeepsGlyphDefinitions) {
    defineGlyph(3, "7F7F7F7F7F7F");
    feed({FAST_ON, INVERSE_ON, 0x83});
    feed("AB");
    ticks(3);
    // Leaves a letter and a definition without its index in the queue, so the reset has to drop
    // both the bytes and the memory of a half-received code.
    feed({'C', DEFINE_GLYPH});
    // Takes back signals from earlier ticks, so the one found below must come from the reset
    // itself.
    console.redrawEvent().reset();
    console.reset();

    EXPECT_TRUE(console.redrawEvent().tryWait());
    EXPECT_FALSE(console.isBusy());
    EXPECT_EQ(console.panel().litCount(), 0);
    SuperscanConsole::State s = console.state();
    EXPECT_FALSE(s.fast || s.inverse);
    // This is the phase a console has before its first tick, which flips it to 0.
    EXPECT_EQ(s.blinkPhase, 1);
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(console.customGlyph(3), FULL);
    EXPECT_EQ(console.cell(7).glyphCode, SuperscanConsole::NOT_A_GLYPH);
    // Cell 7 is the second column of position 1, as 7 = 6 + 1. A blank cell still needs its column
    // bit, here 16, the second highest bit of the full mask 63.
    EXPECT_EQ(console.cell(7).columnBit, 16);

    // The last fed byte was forgotten: CLEAR is no longer taken as a glyph index.
    feed("AB");
    feed({CLEAR});
    EXPECT_EQ(console.queuedBytes(), 1u);
}

TEST(ConsoleTickDelayTest, FastModeShortensTicksWithABacklog) {
    struct Case {
        bool fast;
        size_t queued;
        int delay;
    };
    // In fast mode each queued byte beyond the second takes 1 off the delay, down to 15: 3 bytes
    // give 30 - 1 = 29, 16 give 30 - 14 = 16, and 17 reach the limit. Without fast mode the
    // backlog makes no difference.
    const Case cases[] = {{false, 40, 30}, {true, 0, 30},  {true, 1, 30},  {true, 2, 30},
                          {true, 3, 29},   {true, 16, 16}, {true, 17, 15}, {true, 5000, 15}};
    for (const Case &c : cases)
        EXPECT_EQ(SuperscanConsole::nextTickDelay(30, c.fast, c.queued), c.delay)
            << c.fast << " " << c.queued;
}
