// The windowed mode's options on the command line, and how they combine with the others.
#include <gtest/gtest.h>

#include "host/cli/command_line.h"

namespace {

// One command line gives every windowed option at once, so the test also shows that flags without
// a value, such as --preferences, leave the next argument alone: song.pc must end up among the
// inputs.
TEST(WindowedOptions, AreReadWithTheirValues) {
    host::ParseResult parsed = host::parseOptions(
        {"--gui", "--open", "Pianocorder Control", "--open", "Piano Roll View", "--snapshot", "shots",
         "--snapshot-at", "0.5,2,10", "--quit-after-song", "--preferences", "song.pc"});
    // Stops the test here on a refused command line, since the options would then mean nothing.
    ASSERT_EQ(parsed.error, "");
    const host::Options &options = parsed.options;
    EXPECT_TRUE(options.gui);
    // A repeated --open adds to the list in the order given instead of replacing the earlier name.
    EXPECT_EQ(options.openWindows, (std::vector<std::string>{"Pianocorder Control", "Piano Roll View"}));
    EXPECT_EQ(options.snapshotFolder, "shots");
    EXPECT_EQ(options.snapshotAt, (std::vector<double>{0.5, 2, 10}));
    EXPECT_TRUE(options.quitAfterSong);
    EXPECT_TRUE(options.preferences);
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"song.pc"}));
}

struct Refused {
    std::vector<std::string> arguments;
    // A part of the expected message; it must not be empty, because an empty text is found in any
    // message, even that of an accepted command line.
    const char *error;
};

class RefusedWindowedOptions : public testing::TestWithParam<Refused> {};

TEST_P(RefusedWindowedOptions, NameTheProblem) {
    host::ParseResult parsed = host::parseOptions(GetParam().arguments);
    EXPECT_NE(parsed.error.find(GetParam().error), std::string::npos) << parsed.error;
}

// The snapshot time cases also give --gui and --snapshot, so that only the list itself can be
// refused: "1,,2" has an empty item, "-1" is negative and "2x" has a trailing letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWindowedOptions,
    testing::Values(Refused{{"--open", "Pianocorder Control", "a.pc"}, "need --gui"},
                    Refused{{"--quit-after-song", "a.pc"}, "need --gui"},
                    Refused{{"--preferences"}, "need --gui"},
                    Refused{{"--gui", "--snapshot", "shots"}, "go together"},
                    Refused{{"--gui", "--snapshot-at", "1"}, "go together"},
                    Refused{{"--gui", "--snapshot", "s", "--snapshot-at", "1,,2"}, "song times in seconds"},
                    Refused{{"--gui", "--snapshot", "s", "--snapshot-at", "-1"}, "song times in seconds"},
                    Refused{{"--gui", "--snapshot", "s", "--snapshot-at", "2x"}, "song times in seconds"},
                    Refused{{"--gui", "--open", ""}, "needs a window name"},
                    Refused{{"--gui", "--info", "a.pc"}, "cannot be combined"}));

} // namespace
