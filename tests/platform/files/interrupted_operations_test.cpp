// Copies and moves killed (SIGKILL) at random moments, within one file system and across two:
// afterwards every song is whole under its own name in the source or the target folder, no name
// holds a part of it, and the target folder holds nothing else.
#include "platform/files/shell_files.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Operation { copy, copyToNew, move };

// The song, 4 MiB of varied bytes, so that a cut copy shows.
std::string songBytes() {
    std::string bytes(4 << 20, 0);
    std::mt19937 numbers(7);
    for (char &byte : bytes)
        byte = static_cast<char>(numbers());
    return bytes;
}

bool whole(const fs::path &path, const std::string &content) {
    return fs::exists(path) && support::readText(path) == content;
}

// Runs the operation in a child that is killed after `delay`, then checks what is left.
void killDuring(Operation operation, const fs::path &sourceFolder, const fs::path &targetFolder,
                std::chrono::microseconds delay, const std::string &content, int run) {
    fs::path source = sourceFolder / "song.mid";
    fs::path target = targetFolder / "song.mid";
    support::writeBytes(source, reinterpret_cast<const uint8_t *>(content.data()), content.size());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool done = operation == Operation::copy ? platform::copyFile(source.c_str(), target.c_str())
                    : operation == Operation::copyToNew
                        ? platform::copyToNewFile(source.c_str(), target.c_str())
                        : platform::moveFile(source.c_str(), target.c_str());
        _exit(done ? 0 : 1);
    }
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string what = "run " + std::to_string(run) + " after " + std::to_string(delay.count()) + " us";
    bool sourceThere = fs::exists(source), targetThere = fs::exists(target);
    EXPECT_TRUE(sourceThere || targetThere) << what;
    if (sourceThere) {
        EXPECT_TRUE(whole(source, content)) << what;
    }
    if (targetThere) {
        EXPECT_TRUE(whole(target, content)) << what;
    }
    if (operation != Operation::move) {
        EXPECT_TRUE(sourceThere) << what;
    }
    for (const auto &entry : fs::directory_iterator(targetFolder)) {
        EXPECT_EQ(entry.path().filename(), "song.mid") << what;
    }
    if (targetFolder != sourceFolder)
        for (const auto &entry : fs::directory_iterator(sourceFolder)) {
            EXPECT_EQ(entry.path().filename(), "song.mid") << what;
        }
    fs::remove(source);
    fs::remove(target);
}

TEST(InterruptedFileOperations, KilledCopiesAndMovesLeaveOnlyWholeSongs) {
    support::TemporaryFolder here;
    fs::create_directories(here.path("source"));
    fs::create_directories(here.path("target"));
    std::vector<std::pair<fs::path, fs::path>> places = {{here.path("source"), here.path("target")}};
    fs::path other = fs::path("/dev/shm") / ("studio-killed-" + std::to_string(getpid()));
    if (fs::is_directory("/dev/shm") && fs::create_directories(other)) {
        places.push_back({here.path("source"), other});
        places.push_back({other, here.path("target")});
    }
    std::string content = songBytes();
    std::mt19937 numbers(2024);
    std::uniform_int_distribution<int> delays(0, 40000);
    int run = 0;
    for (const auto &[from, to] : places)
        for (Operation operation : {Operation::copy, Operation::copyToNew, Operation::move})
            for (int i = 0; i < 4; i++)
                killDuring(operation, from, to, std::chrono::microseconds(delays(numbers)), content, run++);
    fs::remove_all(other);
}

} // namespace
