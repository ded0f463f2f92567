// Copy, move and delete of whole files: every outcome leaves each file whole in one place, or
// reports failure.
#include "platform/files/shell_files.h"
#include "tests/support/temporary_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using support::readText;
using support::TemporaryFolder;

// The names in a folder, so leftovers of a failed copy show.
std::vector<std::string> namesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShellFiles, CopyReplacesWithoutAskingAndRefusesWhatWouldLoseData) {
    TemporaryFolder folder;
    std::string source = folder.writeText("a.pc", "new");
    folder.writeText("old.pc", "old");
    ASSERT_EQ(link(source.c_str(), folder.path("hardlink.pc").c_str()), 0);
    fs::create_directories(folder.path("sub"));
    struct Case {
        std::string source, target;
        bool copied;
        std::string targetAfter; // "" when the target is not a file afterwards
    } cases[] = {
        {source, folder.path("fresh.pc"), true, "new"},
        {source, folder.path("old.pc"), true, "new"},       // replaced without asking
        {source, source, false, "new"},                     // onto itself
        {source, folder.path("hardlink.pc"), false, "new"}, // the same file by another name
        {folder.path("missing.pc"), folder.path("x.pc"), false, ""},
        {folder.path("sub"), folder.path("y.pc"), false, ""}, // a folder is no file
        {source, folder.path("sub"), false, ""},              // nor a file to replace
        {source, folder.path("no/such/z.pc"), false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platform::copyFile(c.source.c_str(), c.target.c_str()), c.copied) << c.target;
        if (!c.targetAfter.empty())
            EXPECT_EQ(readText(c.target), c.targetAfter) << c.target;
        else
            EXPECT_FALSE(fs::is_regular_file(c.target)) << c.target;
    }
    EXPECT_EQ(readText(source), "new");
    EXPECT_EQ(namesIn(folder.folder()),
              (std::vector<std::string>{"a.pc", "fresh.pc", "hardlink.pc", "old.pc", "sub"}));
    EXPECT_FALSE(platform::copyFile(nullptr, source.c_str()));
    EXPECT_FALSE(platform::copyFile(source.c_str(), ""));
}

TEST(ShellFiles, CopyKeepsThePermissions) {
    TemporaryFolder folder;
    std::string source = folder.writeText("a.pc", "x");
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    ASSERT_TRUE(platform::copyFile(source.c_str(), folder.path("b.pc").c_str()));
    EXPECT_EQ(fs::status(folder.path("b.pc")).permissions(), fs::status(source).permissions());
}

TEST(ShellFiles, MoveNeverReplacesAFile) {
    TemporaryFolder folder;
    std::string a = folder.writeText("a.pc", "A");
    std::string b = folder.writeText("b.pc", "B");
    EXPECT_FALSE(platform::moveFile(a.c_str(), b.c_str()));
    EXPECT_FALSE(platform::moveFile(a.c_str(), a.c_str()));
    EXPECT_FALSE(platform::moveFile(a.c_str(), folder.path("no/such/a.pc").c_str()));
    EXPECT_FALSE(platform::moveFile(folder.path("missing.pc").c_str(), folder.path("c.pc").c_str()));
    EXPECT_EQ(readText(a), "A");
    EXPECT_EQ(readText(b), "B");
    EXPECT_TRUE(platform::moveFile(a.c_str(), folder.path("c.pc").c_str()));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(readText(folder.path("c.pc")), "A");
}

TEST(ShellFiles, MoveAcrossFileSystemsCopiesWholeThenRemoves) {
    TemporaryFolder here;
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::path other = fs::path("/dev/shm") / ("studio-move-" + std::to_string(getpid()));
    fs::create_directories(other);
    std::string content(200000, 'm');
    std::string source = here.writeText("a.pc", content);
    std::string taken = here.writeText("taken.pc", "stays");
    support::writeBytes(other / "taken.pc", reinterpret_cast<const uint8_t *>("there"), 5);

    EXPECT_TRUE(platform::moveFile(source.c_str(), (other / "a.pc").c_str()));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readText(other / "a.pc"), content);
    // An existing target on the other side is not replaced, and the source stays.
    EXPECT_FALSE(platform::moveFile(taken.c_str(), (other / "taken.pc").c_str()));
    EXPECT_EQ(readText(taken), "stays");
    EXPECT_EQ(readText(other / "taken.pc"), "there");
    std::vector<std::string> names = namesIn(other);
    fs::remove_all(other);
    EXPECT_EQ(names, (std::vector<std::string>{"a.pc", "taken.pc"}));
}

TEST(ShellFiles, DeleteRemovesFilesOnly) {
    TemporaryFolder folder;
    std::string a = folder.writeText("a.pc", "A");
    fs::create_directories(folder.path("sub"));
    EXPECT_TRUE(platform::deleteFile(a.c_str()));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(platform::deleteFile(a.c_str()));
    EXPECT_FALSE(platform::deleteFile(folder.path("sub").c_str()));
    EXPECT_TRUE(fs::is_directory(folder.path("sub")));
}

} // namespace
