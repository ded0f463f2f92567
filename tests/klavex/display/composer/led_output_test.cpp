// The display queue's bound, the output building blocks and randomInt.
#include <gtest/gtest.h>

#include "klavex/display/composer/led_output.h"
#include "tests/klavex/display/composer/display_stream.h"

using namespace SuperscanCode;

namespace {

// Takes ints because a char known only at run time, such as c.expected below, may not be narrowed
// to uint8_t inside braces.
std::deque<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::deque<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

class LedOutputTest : public ::testing::Test {
  protected:
    // Declared before the output that is built on it, so it is constructed first and destroyed
    // last. The fixed seed makes each run draw the same effects.
    LedRandom random{7};
    LedOutput out{random};
};

TEST_F(LedOutputTest, QueueBoundIsTestedOncePerPut) {
    out.put(0, 49999);
    // Three times 'A' with two zero bytes after each is 3 x (1 + 2) = 9, and 49999 + 9 = 50008.
    out.put('A', 3, 2); // starts below the bound: all nine bytes go in
    EXPECT_EQ(out.size(), 50008u);
    // The queue is now past the bound, so a put, a text and a wait all add nothing until bytes are
    // taken.
    out.put('B');
    out.putText("XYZ");
    out.wait(5);
    EXPECT_EQ(out.size(), 50008u);
    EXPECT_EQ(out.take(), 0);
    EXPECT_EQ(out.size(), 50007u);
}

// A wait is a single put that starts below the bound, so the bound alone would let all two billion
// bytes in. The hard limit caps the put itself.
TEST_F(LedOutputTest, HugeWaitStopsAtTheHardLimit) {
    out.wait(2000000000);
    EXPECT_EQ(out.size(), LedOutput::QUEUE_HARD_LIMIT);
}

TEST_F(LedOutputTest, TakeFromEmptyQueueGivesZero) {
    EXPECT_EQ(out.take(), 0);
}

// Layer A runs '0' to '9' and then 'A' to 'I'. Layer B counts up from 'J', so 17 gives '[';
// position 18 leaves the run, as the next character would be a backslash and ']' is used instead.
TEST_F(LedOutputTest, CursorCharactersOfBothLayers) {
    struct Case {
        int position;
        bool layerB;
        char expected;
    };
    for (Case c : {Case{0, false, '0'}, Case{9, false, '9'}, Case{10, false, 'A'}, Case{18, false, 'I'},
                   Case{0, true, 'J'}, Case{16, true, 'Z'}, Case{17, true, '['}, Case{18, true, ']'}}) {
        out.clear();
        out.putCursor(c.position, c.layerB);
        EXPECT_EQ(out.bytes(), bytesOf({SET_CURSOR, c.expected})) << c.position << " " << c.layerB;
    }
    out.clear();
    // Positions outside 0 to 18 queue nothing, not even SET_CURSOR, which would otherwise take the
    // next byte as its argument.
    out.putCursor(19);
    out.putCursor(-1);
    EXPECT_TRUE(out.empty());
}

TEST_F(LedOutputTest, ShowAtOnceCentresShortTexts) {
    out.showAtOnce("HELLO"); // (19 - 5) / 2 = 7
    EXPECT_EQ(out.bytes(),
              bytesOf({CLEAR, FAST_ON, ROLL_HIDE, SET_CURSOR, '7', 'H', 'E', 'L', 'L', 'O', EFFECTS_OFF}));
    out.clear();
    out.putCentered("ABCDEFGHIJKLMNOPQ"); // 17 characters: (19 - 17) / 2 = 1
    EXPECT_EQ(out.bytes()[1], '1');
    out.clear();
    out.putCentered("ABCDEFGHIJKLMNOPQR", true); // 18 characters start at 0
    EXPECT_EQ(out.bytes()[1], 'J');
}

TEST_F(LedOutputTest, DefineGlyphWritesHexDigitsHighFirst) {
    out.defineGlyph(0x69, {0x0E, 0x15, 0x35, 0x55, 0x0C, 0xF0});
    // The digits are printable characters but belong to the definition as arguments, so they must
    // not count as text. The size is the code, the glyph number and 6 x 2 digits: 14.
    EXPECT_EQ(printedText(out.bytes()), "");
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out.bytes()[0], DEFINE_GLYPH);
    EXPECT_EQ(out.bytes()[1], 0x69);
    EXPECT_EQ(std::string(out.bytes().begin() + 2, out.bytes().end()), "0E1535550CF0");
}

TEST_F(LedOutputTest, ScrollBlocks) {
    out.scrollIn("AB", 2);
    // The cursor is set once, to 'I', the last position, and each character is followed by its gap
    // of zeros.
    EXPECT_EQ(out.bytes(), bytesOf({SET_CURSOR, 'I', 'A', 0, 0, 'B', 0, 0}));
    out.clear();
    out.scrollOut();
    // Each of the 29 spaces is followed by three zeros.
    EXPECT_EQ(out.size(), 29u * 4);
    EXPECT_EQ(printedText(out.bytes()), std::string(29, ' '));
}

TEST_F(LedOutputTest, BounceOutAlternatesRolls) {
    out.bounceOut();
    EXPECT_EQ(out.size(), 12u * 10);
    EXPECT_EQ(countCode(out.bytes(), ROLL_UP), 6);
    EXPECT_EQ(countCode(out.bytes(), ROLL_DOWN), 6);
    // Each pass is 10 bytes long with the roll as its last byte, so the rolls stand at 9, 19 and
    // so on; even passes roll up and odd ones down.
    EXPECT_EQ(out.bytes()[9], ROLL_UP); // pass 0
    EXPECT_EQ(out.bytes()[19], ROLL_DOWN);
}

TEST_F(LedOutputTest, DropInTextRollsEveryCharacterAndKeepsItOnLayerB) {
    out.dropInText("AB", 1);
    std::string problem = streamProblem(out.bytes());
    EXPECT_EQ(problem, "");
    // In: two characters, each written on layer A and again on layer B; out: on A, then a space on B.
    EXPECT_EQ(printedText(out.bytes()), "AABBA B ");
    // A character takes 7 rolls in and 7 out. Character 0 rolls down and character 1 up, 14 each.
    EXPECT_EQ(countCode(out.bytes(), ROLL_DOWN), 14); // character 0 both ways
    EXPECT_EQ(countCode(out.bytes(), ROLL_UP), 14);
    // The hold is the only source of zeros: 35.16 frames per second, cut to 35.
    EXPECT_EQ(countCode(out.bytes(), 0), static_cast<int>(out.framesPerSecond())); // one second held
}

TEST_F(LedOutputTest, SlotMachineEndsOnTheRealCharacters) {
    out.slotMachine("OK", 4);
    std::string text = printedText(out.bytes());
    // Each character prints 4 random ones and then the real one, 5 in all, so the real ones are at
    // 4 and 9.
    ASSERT_EQ(text.size(), 10u);
    EXPECT_EQ(text[4], 'O');
    EXPECT_EQ(text[9], 'K');
    for (char c : text)
        EXPECT_TRUE(c >= 48 && c <= 122);
}

TEST_F(LedOutputTest, RandomTransitionIsAlwaysOneOfSixForms) {
    for (int i = 0; i < 60; ++i) {
        out.clear();
        out.randomTransition(30);
        // Both directions are added up, so the four patterns below cover all six forms.
        int wipes = countCode(out.bytes(), WIPE_LEFTWARD) + countCode(out.bytes(), WIPE_RIGHTWARD);
        int rolls = countCode(out.bytes(), ROLL_UP) + countCode(out.bytes(), ROLL_DOWN);
        bool scrolledOut = out.size() == 116 && printedText(out.bytes()) == std::string(29, ' ');
        bool bounced = rolls == 12 && out.size() == 120;
        EXPECT_TRUE(scrolledOut || bounced || (wipes == 6 && rolls == 0) || (rolls == 7 && wipes == 0))
            << "size " << out.size();
    }
}

TEST_F(LedOutputTest, DataRateSetsFrameTiming) {
    EXPECT_DOUBLE_EQ(out.framesPerSecond(), 4500 / 128.0);
    out.setDataRate(5000);
    EXPECT_DOUBLE_EQ(out.msPerFrame(), 1000 / (5000 / 128.0));
    // A rate of 0 would make the frame time a division by zero, so the old rate stays in force.
    out.setDataRate(0); // ignored
    EXPECT_DOUBLE_EQ(out.framesPerSecond(), 5000 / 128.0);
}

// Rounding to the nearest value causes this: over 0 to 4, only 0 to 0.5 rounds to 0, while 0.5 to
// 1.5 rounds to 1, a span twice as wide.
TEST(LedRandomTest, EndValuesAreHalfAsLikely) {
    LedRandom random(12345);
    int counts[5] = {};
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        int value = random.randomInt(0, 4);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 4);
        counts[value]++;
    }
    // Expected shares: 1/8, 1/4, 1/4, 1/4, 1/8.
    for (int v : {0, 4})
        EXPECT_NEAR(counts[v] / double(draws), 0.125, 0.01) << v;
    for (int v : {1, 2, 3})
        EXPECT_NEAR(counts[v] / double(draws), 0.25, 0.01) << v;
}

// The seed whose first draw is r: the generator's step x 214013 + 2531011 is undone with the
// multiplier's inverse modulo 2^32 (Newton's iteration; 214013 is odd).
uint32_t seedDrawingFirst(int r) {
    const uint32_t multiplier = 214013u;
    uint32_t inverse = multiplier;
    // An odd number is its own inverse modulo 8, so the start has 3 correct bits. Each round
    // doubles them: 6, 12, 24, 48, so 32 bits are reached with a round to spare. Unsigned overflow
    // supplies the modulo.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - multiplier * inverse;
    // The draw is read from the upper half of the state, so r is shifted there before the step is
    // undone.
    return ((static_cast<uint32_t>(r) << 16) - 2531011u) * inverse;
}

// randomInt's definition in floating point, as the composer has always drawn its numbers.
TEST(LedRandomTest, RandomIntKeepsItsFloatingPointValueForEveryDraw) {
    // The pairs include a single value, negative ends, reversed ends and a span of a thousand
    // million, where integer arithmetic could overflow or round differently.
    const std::pair<int, int> ranges[] = {{0, 0},     {0, 1},    {0, 4},      {0, 13},         {0, 37},
                                          {0, 63},    {1, 6},    {-5, 5},     {3, 0},          {0, 1116},
                                          {0, 32767}, {-40, 90}, {100, -100}, {0, 1000000000}, {-2000000, 7}};
    for (int r = 0; r <= LedRandom::MAX; ++r) {
        LedRandom probe(seedDrawingFirst(r));
        ASSERT_EQ(probe.next(), r);
        for (auto [lo, hi] : ranges) {
            // A new generator for each range, so that every range is tested with the same draw r.
            LedRandom random(seedDrawingFirst(r));
            // The cast cuts toward zero, which matters for reversed ends: for 3 to 0 the largest
            // draw gives -3 + 0.5 = -2.5, cut to -2, so the result is 1 and 0 is never drawn.
            int expected = lo + static_cast<int>(static_cast<double>(r) / LedRandom::MAX * (hi - lo) + 0.5);
            ASSERT_EQ(random.randomInt(lo, hi), expected) << "r " << r << " in " << lo << ".." << hi;
        }
    }
}

TEST(LedRandomTest, SameSeedSameSequence) {
    LedRandom a(99), b(99);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.randomInt(0, 1116), b.randomInt(0, 1116));
}

} // namespace
