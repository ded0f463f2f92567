// A render ended by a signal (Ctrl+C, a termination request, the terminal closed) still leaves a
// sound file whose header matches its data, under its name only once it is whole, and the exit
// status names the signal.
#include "tests/host/host_fixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace hosttest {
namespace {

namespace fs = std::filesystem;

uint32_t little32(const std::string &bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// The sizes the RIFF header and its data chunk give, checked against the file's real size.
void expectWholeWav(const fs::path &path) {
    std::string bytes = readText(path);
    ASSERT_GE(bytes.size(), 44u);
    ASSERT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(little32(bytes, 4), bytes.size() - 8) << "RIFF size";
    size_t at = 12;
    while (at + 8 <= bytes.size() && bytes.compare(at, 4, "data") != 0)
        at += 8 + little32(bytes, at + 4);
    ASSERT_LE(at + 8, bytes.size()) << "no data chunk";
    EXPECT_EQ(little32(bytes, at + 4), bytes.size() - at - 8) << "data size";
    EXPECT_GT(little32(bytes, at + 4), 0u);
}

TEST(SignalDuringRender, EachEndingSignalLeavesAWholeWavFile) {
    const char *bin = std::getenv("STUDIO_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "STUDIO_BIN_DIR is not set";
    struct Case {
        int signal, exitCode;
    };
    for (const Case &c : {Case{SIGHUP, 129}, Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        HostFolder folder;
        for (const char *file : {"studio", "libzentil.so", "libplatform.so", "libplatform_core.so"})
            fs::copy_file(fs::path(bin) / file, folder.data / file);
        // An hour of audio: far longer than the render runs before the signal comes.
        std::string song = folder.writeSong("long.sine", {{"length_ms", "3600000"}});
        fs::path output = folder.work / "out.wav";
        std::string program = (folder.data / "studio").string(),
                    profile = "--profile=" + folder.profile.string();
        std::vector<std::string> arguments = {program, profile, "-q", "-o", output.string(), song};
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        // The render writes under a temporary name until the file is whole.
        fs::path partial = folder.work / ("out.wav.partial-" + std::to_string(child));
        std::error_code code;
        for (int i = 0; i < 1000 && (!fs::exists(partial) || fs::file_size(partial, code) < (1u << 20)); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(fs::exists(output)) << "the file is under its name before it is whole";
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << strsignal(c.signal) << ": the program was killed by the signal";
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << strsignal(c.signal);
        expectWholeWav(output);
        EXPECT_FALSE(fs::exists(partial));
    }
}

} // namespace
} // namespace hosttest
