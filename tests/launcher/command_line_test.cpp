/*
 * Checks three helpers of the launcher: joining arguments into one command line, cutting a program
 * path down to its folder, and answering callback messages. The first two are plain functions
 * tried on tables of input and expected text. The callbacks object is driven through dispatch,
 * whose return value says whether the message was known and whose result slot is written only
 * then.
 */
#include "launcher/command_line.h"
#include "launcher/launcher_callbacks.h"
#include "launcher/program_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct JoinCase {
    std::vector<const char *> arguments;
    const char *line;
};

TEST(CommandLine, JoinsArgumentsQuotingOnlyWhereNeeded) {
    // A space, tab or quote makes the whole argument quoted, and so does emptiness, since an empty
    // argument would otherwise vanish from the line. A backslash alone needs no quotes, and one at
    // the end of a quoted argument goes after the closing quote.
    const JoinCase cases[] = {
        {{}, ""},
        {{"song.pc"}, "song.pc"},
        {{"--output", "wav", "/music/a.pc"}, "--output wav /music/a.pc"},
        {{"/music/My Song.pc"}, "\"/music/My Song.pc\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"a\"b"}, "\"a\\\"b\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"back\\slash"}, "back\\slash"},
        {{"one", "", "three"}, "one \"\" three"},
        {{"/my dir\\"}, "\"/my dir\"\\"},
    };
    for (const JoinCase &c : cases)
        EXPECT_EQ(joinCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data()), c.line);
}

TEST(ProgramFolder, CutsAtTheLastSlash) {
    EXPECT_EQ(folderOf("/opt/studio/bin/studio"), "/opt/studio/bin");
    // A program directly under the root gives the same empty folder as a path without a slash.
    EXPECT_EQ(folderOf("/studio"), "");
    EXPECT_EQ(folderOf("studio"), "");
    EXPECT_EQ(folderOf(""), "");
    EXPECT_EQ(folderOf("/a b/c/"), "/a b/c");
}

TEST(LauncherCallbacks, AnswersOnlyItsTwoMessagesWithTheirArgumentCounts) {
    struct Case {
        int message;
        int argumentCount;
        int known;
    };
    const Case cases[] = {{1000, 1, 1}, {2000, 3, 1}, {1000, 0, 0}, {1000, 3, 0},
                          {2000, 1, 0}, {2000, 2, 0}, {0, 0, 0},    {92773, 2, 0}};
    LauncherCallbacks callbacks;
    int32_t values[3] = {1, 2, 3};
    void *arguments[3] = {&values[0], &values[1], &values[2]};
    for (const Case &c : cases) {
        // The value -5 is one that dispatch does not write for these messages, so a slot touched
        // for an unknown message shows up.
        int32_t result = -5;
        EXPECT_EQ(callbacks.dispatch(c.message, &result, arguments, c.argumentCount), c.known) << c.message;
        EXPECT_EQ(result, c.known ? 1 : -5) << c.message;
    }
    // No result slot: still known, nothing written.
    EXPECT_EQ(callbacks.dispatch(1000, nullptr, arguments, 1), 1);
}

} // namespace
