// Splitting the launcher's joined text and reading the options.
#include "host/cli/command_line.h"
#include "tests/host/host_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Checks the steps that turn the launcher's text into options. splitCommandLine cuts one string
// back into words, putSubcommandFirst reorders a word list in place, and parseOptions reads words
// into a ParseResult. Each test calls its function directly and does not feed the result of one to
// the next. A refused command line shows in the error text, which is empty after a good parse.
TEST(SplitCommandLine, UndoesTheLaunchersJoining) {
    std::vector<std::string> arguments = {"-o",    "my song.wav", "say \"hi\"", "C:\\Rolls\\a.pc",
                                          "plain", "\"",          "a\\b"};
    // The words hold what quoting has to survive: a blank, quotes inside a word, a word that is
    // one quote, and backslashes before ordinary letters. A change to the quoting on one side has
    // to be matched on the other.
    EXPECT_EQ(splitCommandLine(hosttest::joinArguments(arguments)), arguments);
    EXPECT_THAT(splitCommandLine("  one   two\tthree "), ElementsAre("one", "two", "three"));
    // A pair of quotes with nothing between them is an argument of its own, while a run of blanks
    // makes none.
    EXPECT_THAT(splitCommandLine("\"\" x"), ElementsAre("", "x"));
    EXPECT_TRUE(splitCommandLine("").empty());
}

TEST(ParseOptions, ReadsEveryOption) {
    // Only the first equals sign of a setting splits name from value, so TestGreeting=a=b gives
    // the value a=b. After -- the word -odd.pc is an input despite its dash.
    ParseResult parsed =
        parseOptions({"-o", "out.flac", "--set", "Shuffle=1", "--set=TestGreeting=a=b", "--realtime", "-v",
                      "--profile", "/tmp/p", "song.pc", "--", "-odd.pc"});
    ASSERT_EQ(parsed.error, "");
    const Options &options = parsed.options;
    EXPECT_EQ(options.command, Command::play);
    EXPECT_EQ(options.output, "out.flac");
    EXPECT_THAT(options.settings, ElementsAre(std::pair<std::string, std::string>{"Shuffle", "1"},
                                              std::pair<std::string, std::string>{"TestGreeting", "a=b"}));
    EXPECT_TRUE(options.realtime);
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.profile, "/tmp/p");
    EXPECT_THAT(options.inputs, ElementsAre("song.pc", "-odd.pc"));

    ParseResult info = parseOptions({"--info", "a.pc", "folder"});
    EXPECT_EQ(info.options.command, Command::info);
    EXPECT_THAT(info.options.inputs, ElementsAre("a.pc", "folder"));
    EXPECT_EQ(parseOptions({"--output=null"}).options.output, "null");
    EXPECT_EQ(parseOptions({"-h"}).options.command, Command::help);
    EXPECT_EQ(parseOptions({"--settings"}).options.command, Command::listSettings);
}

// Finding the subcommand means knowing which options take a value. In the first case -q takes
// none, so convert is the subcommand and moves ahead of it, while -o a.pc behind it stays where it
// was.
TEST(PutSubcommandFirst, MovesTheLeadingOptionsBehindTheSubcommandOnly) {
    struct Case {
        std::vector<std::string> given, expected;
    };
    for (const Case &c : std::vector<Case>{
             {{"-q", "convert", "a.mid", "-o", "a.pc"}, {"convert", "-q", "a.mid", "-o", "a.pc"}},
             {{"--profile", "P", "--set=X=1", "decode", "t.wav"},
              {"decode", "--profile", "P", "--set=X=1", "t.wav"}},
             // An option's value is never taken for the subcommand.
             {{"--profile", "convert", "decode", "t.wav"}, {"decode", "--profile", "convert", "t.wav"}},
             {{"-o", "convert", "a.pc"}, {"-o", "convert", "a.pc"}},
             {{"-onull", "-q", "convert", "a"}, {"convert", "-onull", "-q", "a"}},
             // The word after a file, or after --, is a file.
             {{"-q", "a.pc", "convert"}, {"-q", "a.pc", "convert"}},
             {{"-q", "--", "convert"}, {"-q", "--", "convert"}},
             {{"convert", "-q", "a"}, {"convert", "-q", "a"}},
             {{"-q"}, {"-q"}}}) {
        // The reordering happens in place, so a copy is used and c.given stays intact for the
        // failure message.
        std::vector<std::string> arguments = c.given;
        putSubcommandFirst(arguments);
        EXPECT_EQ(arguments, c.expected) << hosttest::joinArguments(c.given);
    }
}

TEST(ParseOptions, RejectsWhatItCannotUse) {
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    // The value =1 has an equals sign but no name, so it is refused with the same message as
    // novalue, which has no equals sign.
    for (const Case &c : std::vector<Case>{{{"--frobnicate"}, "unknown option --frobnicate"},
                                           {{"-x", "a.pc"}, "unknown option -x"},
                                           {{"-o"}, "option -o needs a value"},
                                           {{"--set", "novalue"}, "--set needs NAME=VALUE"},
                                           {{"--set", "=1"}, "--set needs NAME=VALUE"},
                                           {{"--info"}, "--info needs files or folders"},
                                           {{"--help", "--version"}, "cannot be combined"},
                                           {{"-q", "-v", "a.pc"}, "-q and -v cannot be combined"}})
        EXPECT_THAT(parseOptions(c.arguments).error, HasSubstr(c.message)) << c.arguments[0];
}

} // namespace
} // namespace host
