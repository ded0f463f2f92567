// A song the player ends early because its file is damaged is not counted as played: the summary
// says it was cut short and the exit status is 1.
#include "tests/endtoend/studio_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

TEST(DamagedSong, IsCountedAsCutShortNotAsPlayed) {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(studiorun::binFolder()) / "studio"));
    studiorun::StudioSession session;
    std::string good = studiorun::examplesFolder() + "/minuet.esq";
    // The event data holds a data byte where a status byte must be.
    std::vector<uint8_t> bytes = studiorun::readBytes(good);
    auto status = std::find(bytes.begin() + 600, bytes.end(), 0x90);
    ASSERT_NE(status, bytes.end());
    *status = 0x05;
    std::string damaged = session.path("damaged.esq");
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    studiorun::StudioResult run = session.run({"-v", "-o", session.path("out.wav"), damaged, good});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("damaged.esq was cut short: the file is damaged"));
    EXPECT_THAT(run.err, HasSubstr("Played 1 song(s), 0 could not be played, 1 cut short as damaged"));
}

} // namespace
