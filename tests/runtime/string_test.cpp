// String, StringPrintf and PathParser.
#include "runtime/pathparse.h"
#include "runtime/runtime_string.h"
#include "tests/runtime/assertion_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class RuntimeStringTest : public ::testing::Test {
  protected:
    AssertionLog log;
};

// Makes a null value distinguishable from an empty one in comparisons, and avoids building a
// std::string from a null pointer, which is undefined.
std::string valueOf(const String &s) {
    return s.getValue() == nullptr ? "<null>" : s.getValue();
}

TEST_F(RuntimeStringTest, CatJoinsOnlyNonEmptyTexts) {
    struct Case {
        const char *start;
        const char *appended;
        // Appending an empty text to a null String must leave it null rather than turn it into "".
        const char *expected; // nullptr: stays NULL
    } cases[] = {
        {"abc", nullptr, "abc"},  {"abc", "", "abc"},          {nullptr, "xyz", "xyz"}, {"", "xyz", "xyz"},
        {"abc", "def", "abcdef"}, {nullptr, nullptr, nullptr}, {nullptr, "", nullptr},
    };
    for (const Case &c : cases) {
        String s(c.start);
        s.cat(c.appended);
        EXPECT_EQ(valueOf(s), c.expected != nullptr ? c.expected : "<null>")
            << (c.start ? c.start : "NULL") << " + " << (c.appended ? c.appended : "NULL");
    }
    // catInt appends digits and does no arithmetic: "-42" followed by 7 reads "-427".
    String number(-42);
    number.catInt(7);
    EXPECT_EQ(valueOf(number), "-427");
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeStringTest, SetValueCopiesAndHandlesNullAndItsOwnText) {
    char source[] = "hello";
    String s(source);
    // Changing the source afterwards shows that the String holds its own copy.
    source[0] = 'J';
    EXPECT_EQ(valueOf(s), "hello");
    // The argument points into the String's own buffer, so setValue must copy the text before it
    // lets go of the old buffer. The next call does the same from the middle: "hello" from index 2
    // is "llo".
    s.setValue(s.getValue());
    EXPECT_EQ(valueOf(s), "hello");
    s.setValue(s.getValue() + 2); // a part of its own text
    EXPECT_EQ(valueOf(s), "llo");
    // The copy must have its own text, since s is set to null next and the copy is still expected
    // to read "llo".
    String copy = s;
    s.setValue(nullptr);
    EXPECT_EQ(s.getValue(), nullptr);
    EXPECT_TRUE(s.isempty());
    EXPECT_EQ(s.len(), 0);
    EXPECT_EQ(valueOf(copy), "llo");
    EXPECT_TRUE(String("").isempty());
}

TEST_F(RuntimeStringTest, IscaseequalTreatsNullAsEmpty) {
    EXPECT_TRUE(String("Hello").iscaseequal("hELLO"));
    // A mere prefix is not equal.
    EXPECT_FALSE(String("Hello").iscaseequal("Hell"));
    // Null and "" count as the same text on either side of the comparison.
    EXPECT_TRUE(String().iscaseequal(nullptr));
    EXPECT_TRUE(String().iscaseequal(""));
    EXPECT_TRUE(String("").iscaseequal(nullptr));
    EXPECT_FALSE(String().iscaseequal("x"));
}

TEST_F(RuntimeStringTest, PrintfFormatsTheSupportedConversions) {
    // Yields a null pointer at run time, which %s must print as "(null)". The test relies on this
    // variable not being set in the environment.
    const char *missing = std::getenv("RUNTIME_TEST_VARIABLE_THAT_IS_NOT_SET");
    String s;
    s.printf("%d|%i|%u|%x|%X|%c|%s|%s|%%|%f", -5, 12, 3000000000u, 255, 255, 'q', "text", missing, 1.5);
    EXPECT_EQ(valueOf(s), "-5|12|3000000000|ff|FF|q|text|(null)|%|1.500000");
    EXPECT_EQ(valueOf(StringPrintf("%08X", 0xABCu)), "00000ABC");
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeStringTest, PrintfWithWidthsBeyondTheEstimateIsCompleteAndReported) {
    // "%40s" is estimated at the argument's length and "%50d" at 32, both short of the result.
    String s;
    s.printf("[%40s][%50d]", "ab", 7);
    // "ab" is padded to 40 characters with 38 spaces and "7" to 50 with 49. The whole text must
    // arrive even though the estimate was too small.
    EXPECT_EQ(valueOf(s), "[" + std::string(38, ' ') + "ab][" + std::string(49, ' ') + "7]");
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(
        texts[0].rfind("\"String.printf overflow\"\nExpression: real_len <= length\nFile: string\nLine: ", 0),
        0u);

    // Empties the log so that the last check sees only what the next call raises.
    log.clear();
    EXPECT_EQ(valueOf(StringPrintf("%5d", 1)), "    1"); // within the estimate: no box
    EXPECT_TRUE(log.assertions().empty());
}

TEST_F(RuntimeStringTest, PrintfWithAnUnknownConversionRaisesTheBoxAndStillFormats) {
    String s;
    // The number doesn't fit in 32 bits, so its intact output shows that the argument was
    // formatted at full width although the conversion was reported.
    s.printf("%ld-%s", 123456789012L, "end");
    EXPECT_EQ(valueOf(s), "123456789012-end");
    std::vector<std::string> texts = log.assertions();
    // At least one box is required; the test leaves open whether more follow.
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(
        texts[0].rfind("\"undefined format passed to stringprintf!\"\nExpression: 0\nFile: string\n", 0), 0u);
}

// Walks the indexes from 0 to getNumStrings() - 1, which the parser must answer with non-null
// texts because each one becomes a std::string.
std::vector<std::string> componentsOf(PathParser &parser) {
    std::vector<std::string> parts;
    for (int i = 0; i < parser.getNumStrings(); i++)
        parts.push_back(parser.enumString(i));
    return parts;
}

TEST_F(RuntimeStringTest, PathParserDropsEmptyComponents) {
    struct Case {
        const char *path;
        const char *separators;
        std::vector<std::string> expected;
    } cases[] = {
        {"C:\\music\\songs/a.pc", "\\/", {"C:", "music", "songs", "a.pc"}},
        {"//a///b/", "\\/", {"a", "b"}},
        {"", "\\/", {}},
        {nullptr, "\\/", {}},
        {"a;b;;c", ";", {"a", "b", "c"}},
        {"no separators", "\\/", {"no separators"}},
    };
    for (const Case &c : cases) {
        PathParser parser(c.path, c.separators);
        EXPECT_EQ(componentsOf(parser), c.expected) << (c.path ? c.path : "NULL");
    }
    // Uses the default separators. Two components make 1 the last valid index, so index 2 answers
    // null, and it does so without raising the box.
    PathParser parser("/x/y");
    EXPECT_STREQ(parser.getLastString(), "y");
    EXPECT_EQ(parser.enumString(2), nullptr);
    EXPECT_TRUE(log.assertions().empty());
}

// Replaces each component through the virtual hook. A base class constructor can't reach an
// override in a derived class, so this works only if the parser splits the path after
// construction, when it is first asked for its components.
class UpperCaseParser : public PathParser {
  public:
    using PathParser::PathParser;

  protected:
    void preProcess(String &component) override {
        // Works on a copy of the component; the cast to unsigned char below is needed because
        // toupper is undefined for negative char values.
        std::string upper = component.getValue();
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        component.setValue(upper.c_str());
    }
};

TEST_F(RuntimeStringTest, PathParserOffersEachComponentToItsHook) {
    UpperCaseParser parser("a/bc");
    EXPECT_EQ(componentsOf(parser), (std::vector<std::string>{"A", "BC"}));
}

TEST_F(RuntimeStringTest, PathParserWithoutSeparatorsRaisesTheBox) {
    // Null separators raise one box and leave the path in one piece, so the parser stays usable.
    PathParser parser("a/b", nullptr);
    EXPECT_EQ(componentsOf(parser), (std::vector<std::string>{"a/b"}));
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Expression: sep != NULL\nFile: pathparse\n", 0), 0u);
}

} // namespace
