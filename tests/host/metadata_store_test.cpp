// Song data in SQLite: typed values across reopening, hostile texts as plain data.
#include "host/store/metadata_store.h"
#include "tests/host/host_fixture.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace host {
namespace {

// Exercises MetadataStore on database files in a work folder. A value is filed under a song key
// and a field name, with its size in bytes and a type number; get copies it into the caller's
// buffer if the type fits. The tests cover replacing and reopening, buffers shorter or longer than
// the value, and a store whose open failed.
TEST(MetadataStore, ValuesOutliveReopeningAndKeyTextsAreData) {
    hosttest::HostFolder folder(false);
    std::string path = (folder.work / "songs.sqlite").string();
    const std::string hostile = "file:/songs/it's \"x\"'); DROP TABLE metadata; --.pc";
    {
        // This store lives only in the inner block, so it is gone before the second one opens the
        // same file, and the values must come from disk.
        MetadataStore store;
        ASSERT_TRUE(store.open(path)) << store.error();
        int32_t tempo = 120, transpose = -3;
        ASSERT_TRUE(store.set(hostile, "TempoPercent", &tempo, 4, 2));
        ASSERT_TRUE(store.set(hostile, "TransposeOffset", &transpose, 4, 2));
        tempo = 95;
        // Setting a field again replaces its value, which is why two entries are counted at the
        // end, not three.
        ASSERT_TRUE(store.set(hostile, "TempoPercent", &tempo, 4, 2));
    }
    MetadataStore store;
    ASSERT_TRUE(store.open(path));
    int32_t value = 0;
    ASSERT_TRUE(store.get(hostile, "TempoPercent", &value, 4, 2));
    EXPECT_EQ(value, 95);
    // Type 0 accepts a value of whatever type, here one stored as 2; a nonzero type has to match.
    ASSERT_TRUE(store.get(hostile, "TransposeOffset", &value, 4, 0));
    EXPECT_EQ(value, -3);
    EXPECT_FALSE(store.get(hostile, "TempoPercent", &value, 4, 3)) << "another type is not this field";
    EXPECT_FALSE(store.get("file:/other.pc", "TempoPercent", &value, 4, 2));
    EXPECT_EQ(store.entries(hostile).size(), 2u);
}

TEST(MetadataStore, CopiesNoMoreThanTheBufferHolds) {
    hosttest::HostFolder folder(false);
    MetadataStore store;
    ASSERT_TRUE(store.open((folder.work / "songs.sqlite").string()));
    const char text[] = "0123456789";
    ASSERT_TRUE(store.set("song", "Text", text, 10, 1));
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // The buffer is declared as 4 bytes though it has 6, so the two trailing x show that nothing
    // is written past the given size.
    ASSERT_TRUE(store.get("song", "Text", buffer, 4, 1));
    EXPECT_EQ(std::string(buffer, 6), "0123xx");
    // Starting from -1 sets every bit: if get copied just the one stored byte, the result would be
    // -249 on a little-endian machine, not 7.
    int32_t wide = -1;
    ASSERT_TRUE(store.set("song", "Short", "\x07", 1, 2));
    ASSERT_TRUE(store.get("song", "Short", &wide, 4, 2));
    EXPECT_EQ(wide, 7) << "a shorter value leaves the rest zero";
}

TEST(MetadataStore, AnUnusableDatabaseIsReportedAndLeftAlone) {
    hosttest::HostFolder folder(false);
    const std::string damaged = (folder.work / "damaged.sqlite").string();
    // These bytes lack the header an SQLite file starts with, so open has to refuse the file, and
    // must not replace it with a new database.
    const std::string garbage(4096, '\x5A');
    {
        std::FILE *file = std::fopen(damaged.c_str(), "wb");
        std::fwrite(garbage.data(), 1, garbage.size(), file);
        std::fclose(file);
    }
    MetadataStore damagedStore;
    EXPECT_FALSE(damagedStore.open(damaged));
    EXPECT_NE(damagedStore.error(), "");
    EXPECT_EQ(hosttest::readText(damaged), garbage);

    MetadataStore store;
    // The parent folders don't exist, and open fails instead of creating them.
    EXPECT_FALSE(store.open((folder.work / "no" / "such" / "folder.sqlite").string()));
    EXPECT_NE(store.error(), "");
    int32_t value = 1;
    // After a failed open the store can still be called: set and get answer false.
    EXPECT_FALSE(store.set("song", "TempoPercent", &value, 4, 2));
    EXPECT_FALSE(store.get("song", "TempoPercent", &value, 4, 2));
}

} // namespace
} // namespace host
