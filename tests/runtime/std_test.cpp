// The checked text and memory functions, the assertion box and ReentryFilter.
#include "platform/debugoutput/debug_output.h"
#include "platform/messagebox/message_box.h"
#include "runtime/processatoms.h"
#include "runtime/reentryfilter.h"
#include "runtime/std.h"
#include "tests/runtime/assertion_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture object per test, so a test starts with its own newly constructed
// log and its checks on the number of assertions don't depend on test order.
class RuntimeStdTest : public ::testing::Test {
  protected:
    AssertionLog log;
};

// Reduces a comparison result to -1, 0 or 1, because only its sign is meaningful. A result of 32
// gives 1 - 0 = 1, and -5 gives 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST_F(RuntimeStdTest, ComparisonsOfTexts) {
    struct Case {
        const char *a;
        const char *b;
        int strcmpSign;
        // The last row is the one where the two orders disagree: 'B' (66) sorts before 'a' (97) by
        // byte value, but after it once case is folded.
        int stricmpSign;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0}, {"abc", "abd", -1, -1},
        {"", "a", -1, -1},    {"B", "a", -1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(STRCMP(c.a, c.b)), c.strcmpSign) << c.a << " " << c.b;
        EXPECT_EQ(sign(STRICMP(c.a, c.b)), c.stricmpSign) << c.a << " " << c.b;
        // The equality functions must answer exactly 1 or 0, not merely something non-zero, since
        // the values are compared as integers.
        EXPECT_EQ(STREQL(c.a, c.b), c.strcmpSign == 0 ? 1 : 0);
        EXPECT_EQ(STRCASEEQL(c.a, c.b), c.stricmpSign == 0 ? 1 : 0);
    }
    // The first 6 characters, "hello " with its space, match when case is ignored. The seventh
    // compares 'w' with 't', so a limit of 7 must report a difference.
    EXPECT_EQ(STRNINCMP("HELLO world", "hello there", 6), 0);
    EXPECT_NE(STRNINCMP("HELLO world", "hello there", 7), 0);
    EXPECT_EQ(STRPREFIXICMP("File:/tmp/x", "file:"), 0);
    // A text shorter than the prefix is no match, even though all of its characters agree with the
    // prefix.
    EXPECT_NE(STRPREFIXICMP("fil", "file:"), 0);
    // The third and fourth arguments stand in for a null first and second text. Here the null
    // becomes "x" and equals the other side; in the next line the null second text becomes "x" and
    // matches "X" without regard to case.
    EXPECT_EQ(STRCMPSAFE(nullptr, "x", "x", ""), 0);
    EXPECT_EQ(STRICMPSAFE("X", nullptr, "", "x"), 0);
    // Without substitutes a null text still sorts before "a", and the check below shows that these
    // variants accept null without raising the box.
    EXPECT_LT(STRCMPSAFE(nullptr, "a"), 0);
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeStdTest, NullTextsRaiseTheBoxAndCompareAsEmpty) {
    EXPECT_EQ(STRCMP(nullptr, ""), 0);
    EXPECT_EQ(STRICMP("", nullptr), 0);
    // A negative count raises the box and answers "equal", although the texts differ.
    EXPECT_EQ(STRNINCMP("a", "b", -1), 0);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 3u);
    // rfind with position 0 can only match at the start, so a result of 0 means "begins with". The
    // line number that follows is left out of the comparison, so moving code inside the runtime
    // source doesn't break the test.
    EXPECT_EQ(texts[0].rfind("Expression: str1!=NULL\nFile: std\n", 0), 0u);
    EXPECT_EQ(texts[1].rfind("Expression: str2!=NULL\nFile: std\n", 0), 0u);
    EXPECT_EQ(texts[2].rfind("Expression: l>=0\nFile: std\n", 0), 0u);
}

TEST_F(RuntimeStdTest, LengthsAndCopiesOfNull) {
    EXPECT_EQ(STRLEN(nullptr), 0);
    EXPECT_EQ(STRLEN("four"), 4);
    EXPECT_EQ(STRDUP(nullptr), nullptr);
    char *copy = STRDUP("dup");
    EXPECT_STREQ(copy, "dup");
    FREE(copy);
    // Freeing null must be silent; the empty log checked further down covers this call too.
    FREE(nullptr);
    EXPECT_EQ(WSTRLEN(nullptr), 0);
    EXPECT_STREQ(STRSTR("haystack", "st"), "stack");
    EXPECT_STREQ(STRCHR("a.b.c", '.'), ".b.c");
    char buffer[16] = "ab";
    STRCAT(buffer, "cd");
    EXPECT_STREQ(buffer, "abcd");
    STRCPY(buffer, "xy");
    EXPECT_STREQ(buffer, "xy");
    EXPECT_TRUE(log.assertions().empty());
    // With a null destination or a null appended text the functions raise the box and hand back
    // the destination they were given: null here, buffer in the next line.
    EXPECT_EQ(STRCPY(nullptr, "x"), nullptr);
    EXPECT_EQ(STRCAT(buffer, nullptr), buffer);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Expression: dest != NULL\nFile: std\n", 0), 0u);
    EXPECT_EQ(texts[1].rfind("Expression: append != NULL\nFile: std\n", 0), 0u);
}

TEST_F(RuntimeStdTest, WideTextIsWidenedBytewise) {
    // The hex escape ends at 'z' because that is not a hex digit. The byte 0xE9 is negative where
    // char is signed, so widening it without going through an unsigned type would give 0xFFE9
    // instead of the 0xE9 expected below.
    char16_t *wide = WIDEN("A\xE9z");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(WSTRLEN(wide), 3);
    EXPECT_EQ(wide[1], char16_t{0xE9});
    EXPECT_EQ(WIDENCMP(wide, "A\xE9z"), 0);
    EXPECT_LT(WIDENCMP(wide, "B"), 0);
    const char16_t other[] = {'A', 0xE9, 'y', 0};
    // The first two units are equal, so the result comes from 'z' against 'y'.
    EXPECT_GT(WSTRCMP(wide, other), 0);
    FREE(wide);
    EXPECT_EQ(WIDEN(nullptr), nullptr);
}

TEST_F(RuntimeStdTest, MallocZeroFillsAndRefusesNonPositiveSizes) {
    auto *block = static_cast<unsigned char *>(MALLOC(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(block[i], 0);
    // Filling the old block with a non-zero byte lets the checks after REALLOC tell kept content
    // (bytes 0 to 63) from zero-filled growth (bytes 64 to 4095).
    std::memset(block, 0xAB, 64);
    block = static_cast<unsigned char *>(REALLOC(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[63], 0xAB);
    for (int i = 64; i < 4096; i++)
        ASSERT_EQ(block[i], 0) << i;
    // Resizing to zero answers null, and block must not be used or freed after this call.
    EXPECT_EQ(REALLOC(block, 0), nullptr);
    // Resizing a null block acts as a fresh allocation.
    void *fresh = REALLOC(nullptr, 8);
    EXPECT_NE(fresh, nullptr);
    FREE(fresh);
    EXPECT_TRUE(log.assertions().empty());

    // Zero and negative sizes each raise one box and answer null. The log was checked to be empty
    // just before, so the count of 2 belongs to these two calls alone.
    EXPECT_EQ(MALLOC(0), nullptr);
    EXPECT_EQ(MALLOC(-3), nullptr);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Expression: size > 0\nFile: std\n", 0), 0u);
}

// Every block the runtime hands out may be grown with REALLOC; the growth must read as zero even
// when the allocator recycles memory that still holds old bytes past the block's own size.
TEST_F(RuntimeStdTest, GrowingAnyRuntimeBlockZeroFillsTheGrowth) {
    struct Case {
        const char *name;
        void *(*make)();
        // Number of bytes the maker itself fills; the zero check starts behind them. "abc" with
        // its terminator takes 4 bytes, and "a" widened takes two 2-byte units, also 4.
        size_t contentBytes;
    } cases[] = {
        {"MALLOC", []() -> void * { return std::memset(MALLOC(4), 'x', 4); }, 4},
        {"STRDUP", []() -> void * { return STRDUP("abc"); }, 4},
        {"WIDEN", []() -> void * { return WIDEN("a"); }, 4},
    };
    for (const Case &c : cases) {
        void *recycled = std::malloc(4); // same size class: the next small block reuses this memory
        // Fills the full size MEMSIZE reports, which may be more than the 4 bytes requested, so
        // that old 0xAB bytes also lie in the slack a later small block could inherit.
        std::memset(recycled, 0xAB, MEMSIZE(recycled));
        std::free(recycled);
        auto *block = static_cast<unsigned char *>(c.make());
        ASSERT_NE(block, nullptr) << c.name;
        block = static_cast<unsigned char *>(REALLOC(block, 4096));
        ASSERT_NE(block, nullptr) << c.name;
        // Counting the stray bytes gives one failure message per maker rather than one per byte.
        int nonZero = 0;
        for (size_t i = c.contentBytes; i < 4096; i++)
            nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0) << c.name;
        FREE(block);
    }
    EXPECT_TRUE(log.assertions().empty());
}
TEST_F(RuntimeStdTest, MemcpyMovesOverlappingRanges) {
    char text[] = "abcdefgh";
    // Source bytes 0 to 4 and target bytes 2 to 6 overlap. The result must be "ab" + "abcde" +
    // "h"; a plain forward byte loop would read bytes it had already overwritten and give
    // "abababah".
    MEMCPY(text + 2, text, 5);
    EXPECT_STREQ(text, "ababcdeh");
    // A zero length changes nothing and raises no box.
    MEMCPY(text, text + 1, 0);
    MEMSET(text, 'z', 3);
    EXPECT_STREQ(text, "zzzbcdeh");
    EXPECT_TRUE(log.assertions().empty());
    // Both calls are refused with a box, and the text must come out unchanged.
    MEMCPY(nullptr, text, 1);
    MEMSET(text, 0, -1);
    EXPECT_STREQ(text, "zzzbcdeh");
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Expression: dest != NULL\nFile: std\n", 0), 0u);
    EXPECT_EQ(texts[1].rfind("Expression: n >= 0\nFile: std\n", 0), 0u);
}

// Captures the debugger output written while a test runs.
struct DebugCapture {
    std::string text;
    // The callback is a captureless lambda, so it reaches this object through the context pointer.
    // The object therefore has to stay at the same address while it is registered.
    DebugCapture() {
        platform::setDebugOutputCapture(
            [](const char *t, void *self) { static_cast<DebugCapture *>(self)->text += t; }, this);
    }
    // Unregisters the capture; otherwise later debug output would be appended to a destroyed
    // string.
    ~DebugCapture() { platform::setDebugOutputCapture(nullptr, nullptr); }
};

TEST_F(RuntimeStdTest, AssertionBoxShowsItsTextsAndContinuesAfterCancel) {
    DebugCapture debug;
    int x = 1;
    // The reported file name loses its folder and extension: "some/folder/ptrlist.cpp" is shown as
    // "ptrlist". A name without either, such as "servicei", stays as it is.
    ASSERT_AT(x == 2, "some/folder/ptrlist.cpp", 42);
    ASSERTPR_AT(x == 3, "a message", "servicei", 130);
    // A null expression is shown as an empty one; the "Expression: " line itself remains.
    assertionBox(nullptr, "only a message", "depend", 7);
    std::vector<std::string> boxes = log.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    // A logged box is a single line: caption, tab, then the text with its line breaks written as a
    // backslash and an n. The debugger output checked below has real line breaks and no caption.
    EXPECT_EQ(boxes[0], "Assertion failed\tExpression: x == 2\\nFile: ptrlist\\nLine: 42");
    EXPECT_EQ(boxes[1], "Assertion failed\t\"a message\"\\nExpression: x == 3\\nFile: servicei\\nLine: 130");
    EXPECT_EQ(boxes[2], "Assertion failed\t\"only a message\"\\nExpression: \\nFile: depend\\nLine: 7");
    EXPECT_EQ(debug.text, "Expression: x == 2\nFile: ptrlist\nLine: 42\n"
                          "\"a message\"\nExpression: x == 3\nFile: servicei\nLine: 130\n"
                          "\"only a message\"\nExpression: \nFile: depend\nLine: 7\n");
    // Once the boxes have been answered, both traces of a showing box, the counter and the process
    // atom, must be gone.
    EXPECT_EQ(assertionBoxesShowing(), 0);
    EXPECT_FALSE(findProcessAtom("BYPASS_DEACTIVATE_MGR"));
}

TEST_F(RuntimeStdTest, AssertionTextIsCutToItsBuffer) {
    std::string message(10000, 'm');
    assertionBox("e", message.c_str(), "std", 1);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    // The text is cut at 4095 characters. The opening quote takes one of them, which leaves 4094
    // of the message; the closing quote and the expression, file and line are lost.
    EXPECT_EQ(texts[0].size(), 4095u);
    EXPECT_EQ(texts[0], "\"" + std::string(4094, 'm'));
}

// What the handler observes while the box is up. The defaults differ from the expected values, so
// the test fails if the handler is never called.
struct BoxSeen {
    bool atomPresent = false;
    int showing = 0;
    unsigned flags = 0;
    std::string caption;
};

TEST_F(RuntimeStdTest, AssertionBoxIsTaskModalOkCancelAndHoldsTheAtomWhileShown) {
    unsetenv("STUDIO_MESSAGEBOX_LOG"); // let the handler see the box
    BoxSeen seen;
    platform::MessageBoxHandler previous = platform::setMessageBoxHandler(
        [](const char *, const char *caption, unsigned flags, void *context) {
            auto *box = static_cast<BoxSeen *>(context);
            // The atom and the counter have to be read inside the handler, because both are
            // cleared by the time assertionBox returns.
            box->atomPresent = findProcessAtom("BYPASS_DEACTIVATE_MGR");
            box->showing = assertionBoxesShowing();
            box->flags = flags;
            box->caption = caption;
            // Cancel makes assertionBox return, so the test can go on; OK would end the process.
            return static_cast<int>(platform::ANSWER_CANCEL);
        },
        &seen);
    assertionBox("e", nullptr, "std", 1);
    // The handler is taken out while seen is still alive, since it writes through a pointer to
    // that local.
    platform::setMessageBoxHandler(previous, nullptr);
    EXPECT_TRUE(seen.atomPresent);
    EXPECT_EQ(seen.showing, 1);
    EXPECT_EQ(seen.flags,
              static_cast<unsigned>(platform::MESSAGEBOX_OKCANCEL | platform::MESSAGEBOX_TASKMODAL));
    EXPECT_EQ(seen.caption, "Assertion failed");
    EXPECT_FALSE(findProcessAtom("BYPASS_DEACTIVATE_MGR"));
    EXPECT_EQ(assertionBoxesShowing(), 0);
}

TEST_F(RuntimeStdTest, AssertionBoxOkEndsTheProcessWithExitCodeZero) {
    // The threadsafe style runs the test binary again for the child process instead of continuing
    // from a bare fork. The environment change below happens only in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("STUDIO_MESSAGEBOX_ANSWER", "ok", 1);
            assertionBox("e", nullptr, "std", 1);
            std::exit(3); // not reached when OK ends the process
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RuntimeStdTest, ReentryGuardEntersAKeyOnceAndLeavesIt) {
    ReentryFilter filter;
    {
        ReentryGuard outer(&filter, 5);
        EXPECT_FALSE(outer.isReentrant());
        {
            ReentryGuard inner(&filter, 5);
            EXPECT_TRUE(inner.isReentrant());
            ReentryGuard other(&filter, 6);
            EXPECT_FALSE(other.isReentrant());
            // Keys 5 and 6 are counted once each; the re-entrant inner guard adds nothing.
            EXPECT_EQ(filter.getNumEntered(), 2);
        }
        EXPECT_TRUE(filter.isEntered(5)); // the re-entrant guard left nothing
        EXPECT_FALSE(filter.isEntered(6));
    }
    EXPECT_FALSE(filter.isEntered(5));
    EXPECT_TRUE(log.assertions().empty());
    { ReentryGuard orphan(nullptr, 1); }
    std::vector<std::string> texts = log.assertions();
    // A single guard over a null filter raises two boxes, in the order checked here.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Expression: filterobj != NULL\nFile: reentryfilter\n", 0), 0u);
    EXPECT_EQ(texts[1].rfind("Expression: filter != NULL\nFile: reentryfilter\n", 0), 0u);
}

} // namespace
