/*
 * Exercises the unbuffered file calls on real files in a temporary folder: exact reads and writes,
 * seeking, sizes and failures. A handle comes from openForRead or openForWrite, carries its own
 * position and is given back with closeFile. Failures show as INVALID_FILE_HANDLE, false or a size
 * of 0, not as exceptions.
 */
#include "platform/files/raw_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using namespace platform;

TEST(RawFile, WritesAndReadsBackExactBytes) {
    TemporaryFolder folder;
    std::string path = folder.file("song.pc");
    // Zero, 0xFF and other bytes above 0x7F would expose any handling as text or as a
    // zero-terminated string.
    const unsigned char bytes[] = {'P', 'I', 'A', 0x00, 0xFF, 0x10, 0x80, 0x7F};

    FileHandle out = openForWrite(path.c_str());
    ASSERT_NE(out, INVALID_FILE_HANDLE);
    EXPECT_TRUE(writeExact(out, bytes, sizeof bytes));
    EXPECT_TRUE(flushFile(out));
    EXPECT_EQ(fileSize(out), sizeof bytes);
    closeFile(out);

    FileHandle in = openForRead(path.c_str());
    ASSERT_NE(in, INVALID_FILE_HANDLE);
    EXPECT_EQ(fileSize(in), sizeof bytes);
    unsigned char back[sizeof bytes] = {};
    EXPECT_TRUE(readExact(in, back, sizeof back));
    EXPECT_EQ(std::memcmp(back, bytes, sizeof bytes), 0);

    // Positioned reads, and a read past the end fails.
    ASSERT_TRUE(seekTo(in, 4));
    unsigned char two[2] = {};
    EXPECT_TRUE(readExact(in, two, 2));
    EXPECT_EQ(two[0], 0xFF);
    EXPECT_EQ(two[1], 0x10);
    // The position is now 6 of 8, after seeking to 4 and reading two. Only two bytes are left, so
    // asking for three fails instead of giving a short read.
    EXPECT_FALSE(readExact(in, back, 3));
    // Asking for nothing succeeds, even after the failed read.
    EXPECT_TRUE(readExact(in, back, 0));
    closeFile(in);
}

TEST(RawFile, ReadingLeavesTheFileOpenToOthers) {
    TemporaryFolder folder;
    std::string path = folder.file("shared.txt");
    std::ofstream(path) << "abc";
    // Without write permission, opening works for an ordinary user only if read access alone is
    // requested.
    chmod(path.c_str(), 0444);
    FileHandle first = openForRead(path.c_str());
    FileHandle second = openForRead(path.c_str());
    ASSERT_NE(first, INVALID_FILE_HANDLE);
    ASSERT_NE(second, INVALID_FILE_HANDLE);
    char a[3], b[3];
    EXPECT_TRUE(readExact(first, a, 3));
    // The second handle still starts at the first byte, although the first has read to the end.
    EXPECT_TRUE(readExact(second, b, 3));
    EXPECT_EQ(std::string(b, 3), "abc");
    // A read-only handle cannot write.
    EXPECT_FALSE(writeExact(first, "x", 1));
    closeFile(first);
    closeFile(second);
}

TEST(RawFile, OpenForWriteTruncates) {
    TemporaryFolder folder;
    std::string path = folder.file("out.bin");
    std::ofstream(path) << "a much longer old content";
    FileHandle out = openForWrite(path.c_str());
    ASSERT_NE(out, INVALID_FILE_HANDLE);
    // Shorter than the old content on purpose: without truncation the file would read "newuch
    // longer old content".
    EXPECT_TRUE(writeExact(out, "new", 3));
    closeFile(out);
    EXPECT_EQ(readWholeFile(path), "new");
}

TEST(RawFile, FailuresAreReportedNotCrashed) {
    TemporaryFolder folder;
    EXPECT_EQ(openForRead(folder.file("missing").c_str()), INVALID_FILE_HANDLE);
    // On Linux a plain read-only open of a folder succeeds, so openForRead has to turn folders
    // away itself.
    EXPECT_EQ(openForRead(folder.path().c_str()), INVALID_FILE_HANDLE);
    EXPECT_EQ(openForRead(""), INVALID_FILE_HANDLE);
    EXPECT_EQ(openForRead(nullptr), INVALID_FILE_HANDLE);
    EXPECT_EQ(openForWrite(folder.file("no/such/folder").c_str()), INVALID_FILE_HANDLE);

    char buffer[4];
    EXPECT_FALSE(readExact(INVALID_FILE_HANDLE, buffer, 4));
    EXPECT_FALSE(writeExact(INVALID_FILE_HANDLE, buffer, 4));
    EXPECT_FALSE(seekTo(INVALID_FILE_HANDLE, 0));
    EXPECT_FALSE(flushFile(INVALID_FILE_HANDLE));
    // Zero is also the size of an empty file, so the size alone does not reveal a bad handle.
    EXPECT_EQ(fileSize(INVALID_FILE_HANDLE), 0u);
    closeFile(INVALID_FILE_HANDLE);
}

TEST(RawFile, HugeFilesReportTheLargestSize) {
    TemporaryFolder folder;
    std::string path = folder.file("huge.bin");
    FileHandle out = openForWrite(path.c_str());
    ASSERT_NE(out, INVALID_FILE_HANDLE);
    // A sparse file of 4 GiB + 1 byte takes no disk space.
    ASSERT_EQ(ftruncate(static_cast<int>(out), 0x100000001LL), 0);
    // The size is reported in 32 bits. Cutting 0x100000001 down would give 1, so larger sizes stop
    // at 0xFFFFFFFF instead.
    EXPECT_EQ(fileSize(out), 0xFFFFFFFFu);
    closeFile(out);
}

} // namespace
