// Copy, move and delete of whole files: every outcome leaves each file whole in one place, or
// reports failure.
#include "platform/files/file_system_calls.h"
#include "platform/files/resolved_path.h"
#include "platform/files/shell_files.h"
#include "tests/support/temporary_folder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A folder on another file system than the temporary folders, removed at the end.
class OtherFileSystem {
  public:
    OtherFileSystem() {
        if (fs::is_directory("/dev/shm")) {
            path = fs::path("/dev/shm") / ("studio-files-" + std::to_string(getpid()));
            fs::create_directories(path);
        }
    }
    ~OtherFileSystem() {
        if (!path.empty())
            fs::remove_all(path);
    }
    fs::path path;
};

TEST(ShellFiles, MoveAcrossFileSystemsKeepsTheTimeAndThePermissionBits) {
    TemporaryFolder here;
    OtherFileSystem other;
    if (other.path.empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    std::string source = here.writeText("a.pc", "timed");
    fs::permissions(source, fs::perms::owner_read | fs::perms::group_read);
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    std::string target = (other.path / "a.pc").string();
    ASSERT_TRUE(platform::moveFile(source.c_str(), target.c_str()));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(info.st_mtim.tv_nsec, 500);
    EXPECT_EQ(info.st_mode & 07777, 0440u);
}

// ".." after a link to a folder is the parent of the folder the link leads to, as the kernel has it.
TEST(ShellFiles, PathsAreResolvedAsTheKernelResolvesThem) {
    TemporaryFolder folder;
    fs::create_directories(folder.path("elsewhere/deep"));
    folder.writeText("f.mid", "here");
    folder.writeText("elsewhere/f.mid", "there");
    fs::create_directory_symlink(folder.path("elsewhere/deep"), folder.path("link"));
    std::string real = fs::canonical(folder.folder()).string();
    EXPECT_EQ(platform::resolvedPath(folder.path("link/../f.mid")), real + "/elsewhere/f.mid");
    EXPECT_EQ(readText(platform::resolvedPath(folder.path("link/../f.mid"))), "there");
    // The last name is kept: a link given as the file stays that link.
    fs::create_symlink(folder.path("f.mid"), folder.path("song-link.mid"));
    EXPECT_EQ(platform::resolvedPath(folder.path("song-link.mid")), real + "/song-link.mid");
    EXPECT_EQ(platform::resolvedPath(folder.path("link/..")), real + "/elsewhere");
    EXPECT_EQ(platform::resolvedPath(folder.path("missing/../f.mid")), folder.path("missing/../f.mid"));
    // A relative path starts at the current folder.
    fs::path before = fs::current_path();
    fs::current_path(folder.folder());
    std::string relative = platform::resolvedPath("link/../f.mid");
    fs::current_path(before);
    EXPECT_EQ(relative, real + "/elsewhere/f.mid");
}

TEST(ShellFiles, ABackslashIsPartOfTheFileName) {
    TemporaryFolder folder;
    fs::create_directories(folder.path("dst"));
    std::string source = folder.writeText("back\\slash.mid", "B");
    folder.writeText("dst/slash.mid", "unrelated");
    ASSERT_TRUE(platform::copyFile(source.c_str(), folder.path("dst/back\\slash.mid").c_str()));
    ASSERT_TRUE(platform::moveFile(source.c_str(), folder.path("moved\\name.mid").c_str()));
    EXPECT_EQ(readText(folder.path("dst/back\\slash.mid")), "B");
    EXPECT_EQ(readText(folder.path("moved\\name.mid")), "B");
    EXPECT_EQ(readText(folder.path("dst/slash.mid")), "unrelated");
}

// A link copies as the content it names (as cp does); it moves as a link that still names the same
// file, also when it was relative and goes to another folder or file system; it deletes as a link.
TEST(ShellFiles, SymbolicLinksCopyTheirContentAndMoveAsWorkingLinks) {
    TemporaryFolder folder;
    OtherFileSystem other;
    fs::create_directories(folder.path("songs"));
    fs::create_directories(folder.path("done"));
    std::string song = folder.writeText("library/song.mid", "the song");
    std::vector<std::string> targets = {folder.path("songs/renamed.mid"), folder.path("done/song.mid")};
    if (!other.path.empty())
        targets.push_back((other.path / "song.mid").string());
    for (const std::string &target : targets) {
        std::string link = folder.path("songs/link.mid");
        fs::create_symlink("../library/song.mid", link);
        ASSERT_TRUE(platform::moveFile(link.c_str(), target.c_str())) << target;
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << target;
        EXPECT_TRUE(fs::is_symlink(target)) << target;
        EXPECT_EQ(readText(target), "the song") << target;
        fs::remove(target);
    }
    std::string link = folder.path("songs/link.mid");
    fs::create_symlink("../library/song.mid", link);
    ASSERT_TRUE(platform::copyFile(link.c_str(), folder.path("done/copy.mid").c_str()));
    EXPECT_FALSE(fs::is_symlink(folder.path("done/copy.mid")));
    EXPECT_EQ(readText(folder.path("done/copy.mid")), "the song");
    // A link onto an existing name is refused like a file.
    EXPECT_FALSE(platform::moveFile(link.c_str(), folder.path("done/copy.mid").c_str()));
    EXPECT_TRUE(platform::deleteFile(link.c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(readText(song), "the song");
}

// The calls as a FUSE-mounted FAT or exFAT stick answers them: no links, no exclusive renames, no
// unnamed files.
class FatCalls {
  public:
    FatCalls() {
        platform::FileSystemCalls &calls = platform::fileSystemCalls();
        calls.link = [](const char *, const char *) {
            errno = EPERM;
            return -1;
        };
        calls.renameNoReplace = [](const char *, const char *) {
            errno = EINVAL;
            return -1;
        };
        calls.openUnnamed = [](const char *) {
            errno = EOPNOTSUPP;
            return -1;
        };
    }
    ~FatCalls() { platform::fileSystemCalls() = platform::kernelFileSystemCalls(); }
};

TEST(ShellFiles, OnFileSystemsWithoutLinksMovesAndCopiesStillNeverReplace) {
    TemporaryFolder folder;
    OtherFileSystem other;
    FatCalls fat;
    fs::create_directories(folder.path("stick"));
    std::string taken = folder.writeText("stick/taken.mid", "kept");
    std::vector<std::string> stickFolders = {folder.path("stick")};
    if (!other.path.empty())
        stickFolders.push_back(other.path.string());
    for (const std::string &stick : stickFolders) {
        std::string a = folder.writeText("a.mid", std::string(70000, 'a'));
        std::string b = folder.writeText("b.mid", "b");
        std::string c = folder.writeText("c.mid", "c");
        EXPECT_TRUE(platform::moveFile(a.c_str(), (stick + "/a.mid").c_str())) << stick;
        EXPECT_FALSE(fs::exists(a));
        EXPECT_EQ(readText(stick + "/a.mid"), std::string(70000, 'a'));
        EXPECT_TRUE(platform::copyToNewFile(b.c_str(), (stick + "/b.mid").c_str())) << stick;
        EXPECT_EQ(readText(stick + "/b.mid"), "b");
        support::writeBytes(stick + "/c.mid", reinterpret_cast<const uint8_t *>("there"), 5);
        EXPECT_FALSE(platform::moveFile(c.c_str(), (stick + "/c.mid").c_str())) << stick;
        EXPECT_FALSE(platform::copyToNewFile(c.c_str(), (stick + "/c.mid").c_str())) << stick;
        EXPECT_EQ(readText(stick + "/c.mid"), "there");
        EXPECT_EQ(readText(c), "c");
        EXPECT_TRUE(platform::copyFile(c.c_str(), (stick + "/c.mid").c_str())) << stick;
        EXPECT_EQ(readText(stick + "/c.mid"), "c");
        std::vector<std::string> names = namesIn(stick);
        names.erase(std::remove(names.begin(), names.end(), "taken.mid"), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.mid", "b.mid", "c.mid"})) << stick;
        fs::remove(b);
        fs::remove(c);
        for (const char *name : {"a.mid", "b.mid", "c.mid"})
            fs::remove(stick + "/" + name);
    }
    EXPECT_EQ(readText(taken), "kept");
}

std::vector<std::string> steps;

// The steps of a move as the file system sees them: flushes of the file and of folders (by
// path), the new name and the old name's removal.
class RecordedCalls {
  public:
    RecordedCalls() {
        steps.clear();
        platform::FileSystemCalls &calls = platform::fileSystemCalls();
        calls.sync = [](int fd) {
            struct stat info {};
            fstat(fd, &info);
            if (!S_ISDIR(info.st_mode)) {
                steps.push_back("flush file");
            } else {
                char path[4096] = "";
                ssize_t length =
                    readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
                steps.push_back("flush folder " +
                                std::string(path, length > 0 ? static_cast<size_t>(length) : 0));
            }
            return fsync(fd);
        };
        calls.link = [](const char *from, const char *to) {
            steps.push_back(std::string("name ") + to);
            return platform::kernelFileSystemCalls().link(from, to);
        };
        calls.removeSource = [](const char *path) {
            steps.push_back(std::string("remove ") + path);
            return unlink(path);
        };
    }
    ~RecordedCalls() { platform::fileSystemCalls() = platform::kernelFileSystemCalls(); }
};

// Across file systems the copy and the target folder's entry are on the disk before the source
// goes, so a power cut at any moment leaves the song somewhere.
TEST(ShellFiles, AMoveFlushesTheCopyAndItsFolderBeforeTheSourceGoes) {
    TemporaryFolder here;
    OtherFileSystem other;
    if (other.path.empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    std::string source = here.writeText("a.mid", "song");
    std::string target = (other.path / "a.mid").string();
    RecordedCalls recorded;
    ASSERT_TRUE(platform::moveFile(source.c_str(), target.c_str()));
    std::vector<std::string> firstSteps(steps.begin(), steps.begin() + std::min<size_t>(steps.size(), 4));
    EXPECT_EQ(firstSteps,
              (std::vector<std::string>{"flush file", "name " + target, "flush folder " + other.path.string(),
                                        "remove " + source}));
    EXPECT_EQ(readText(target), "song");
}

// A part-file left by a run that ended goes at the next copy into its folder; one of a process
// that still runs stays.
TEST(ShellFiles, StalePartFilesAreRemovedAtTheNextOperation) {
    TemporaryFolder folder;
    FatCalls fat; // named part-files, as where unnamed ones do not exist
    pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    fs::create_directories(folder.path("dst"));
    std::string stale = folder.writeText("dst/.studio-copy-" + std::to_string(ended) + "-Ab12Cd", "part");
    std::string running =
        folder.writeText("dst/.studio-copy-" + std::to_string(getppid()) + "-Ab12Cd", "part");
    std::string other = folder.writeText("dst/.studio-copy-notes", "not ours");
    std::string source = folder.writeText("a.mid", "A");
    ASSERT_TRUE(platform::copyFile(source.c_str(), folder.path("dst/a.mid").c_str()));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(namesIn(folder.path("dst")).size(), 3u);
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
