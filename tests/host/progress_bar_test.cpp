// The progress line's text.
#include "host/cli/progress_bar.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Done and total are in milliseconds: 25000 of 100000 fills 5 of 20 cells, and 3 s elapsed leaves
// 9 s. Zero progress gives no estimate, overshoot stops at 100%, and total -1 shows time only.
TEST(ProgressBar, ShowsPercentElapsedAndRemaining) {
    EXPECT_EQ(formatProgress("song.pc", 25000, 100000, 3.0),
              "song.pc   25% [#####...............] elapsed 0:03 remaining 0:09");
    EXPECT_EQ(formatProgress("song.pc", 0, 100000, 0.2), "song.pc    0% [....................] elapsed 0:00");
    EXPECT_EQ(formatProgress("song.pc", 150000, 100000, 4000),
              "song.pc  100% [####################] elapsed 1:06:40 remaining 0:00");
    EXPECT_EQ(formatProgress("song.pc", 61000, -1, 2.0), "song.pc  1:01 of audio, elapsed 0:02");
}

} // namespace
} // namespace host
