// Moves and copies onto a real exFAT file system mounted through FUSE, as a USB stick is: it has
// no links, no exclusive renames and no unnamed files. Needs root, a loop device, /dev/fuse and
// Debian's exfatprogs and exfat-fuse; skipped without them.
#include "platform/files/shell_files.h"
#include "tests/support/temporary_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using support::readText;

bool run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line the command prints; "" when it fails.
std::string firstLine(const std::string &command) {
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return {};
    char line[256] = "";
    bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    bool succeeded = pclose(pipe) == 0;
    std::string text = read && succeeded ? line : "";
    text.erase(text.find_last_not_of("\n") + 1);
    return text;
}

// A 16 MiB exFAT image on a loop device, mounted with exfat-fuse for the test's lifetime.
class ExfatStick {
  public:
    ExfatStick() {
        if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0 || !run("command -v mkfs.exfat") ||
            !run("command -v mount.exfat-fuse") || !run("command -v losetup"))
            return;
        std::string image = folder.path("stick.img");
        mountPoint = folder.path("stick");
        fs::create_directories(mountPoint);
        if (!run("truncate -s 16M " + image))
            return;
        if (!run("mkfs.exfat " + image))
            return;
        loopDevice = firstLine("losetup -f --show " + image);
        mounted = !loopDevice.empty() && run("mount.exfat-fuse " + loopDevice + " " + mountPoint);
    }
    ~ExfatStick() {
        if (mounted)
            run("umount " + mountPoint);
        if (!loopDevice.empty())
            run("losetup -d " + loopDevice);
    }
    bool mounted = false;
    std::string mountPoint;

  private:
    support::TemporaryFolder folder{"exfat-stick"};
    std::string loopDevice;
};

std::vector<std::string> namesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExfatStick, MovesAndCopiesWorkAndNeverReplaceAFile) {
    ExfatStick stick;
    if (!stick.mounted)
        GTEST_SKIP()
            << "no exFAT file system could be mounted (needs root, /dev/fuse, exfatprogs, exfat-fuse)";
    support::TemporaryFolder here;
    std::string song(300000, 's');
    std::string a = here.writeText("a.mid", song);
    struct timespec times[2] = {{1000000000, 0}, {1300000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    std::string onStick = stick.mountPoint + "/a.mid";

    // Onto the stick: the whole song, with its time, and the original gone.
    ASSERT_TRUE(platform::moveFile(a.c_str(), onStick.c_str()));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(readText(onStick), song);
    struct stat info {};
    ASSERT_EQ(stat(onStick.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1300000000);

    // Within the stick, and never over a file there.
    fs::create_directories(stick.mountPoint + "/done");
    std::string moved = stick.mountPoint + "/done/a.mid";
    ASSERT_TRUE(platform::moveFile(onStick.c_str(), moved.c_str()));
    EXPECT_FALSE(fs::exists(onStick));
    EXPECT_EQ(readText(moved), song);
    std::string taken = stick.mountPoint + "/taken.mid";
    std::string b = here.writeText("b.mid", "B");
    ASSERT_TRUE(platform::copyToNewFile(b.c_str(), taken.c_str()));
    EXPECT_FALSE(platform::moveFile(moved.c_str(), taken.c_str()));
    EXPECT_FALSE(platform::copyToNewFile(moved.c_str(), taken.c_str()));
    EXPECT_FALSE(platform::moveFile(b.c_str(), taken.c_str()));
    EXPECT_EQ(readText(taken), "B");
    EXPECT_EQ(readText(moved), song);
    EXPECT_EQ(readText(b), "B");
    // A copy of several files replaces, as it is asked to.
    ASSERT_TRUE(platform::copyFile(moved.c_str(), taken.c_str()));
    EXPECT_EQ(readText(taken), song);

    // Back off the stick.
    ASSERT_TRUE(platform::moveFile(moved.c_str(), a.c_str()));
    EXPECT_EQ(readText(a), song);
    EXPECT_EQ(namesIn(stick.mountPoint), (std::vector<std::string>{"done", "taken.mid"}));
    EXPECT_TRUE(fs::is_empty(stick.mountPoint + "/done"));
}

} // namespace
