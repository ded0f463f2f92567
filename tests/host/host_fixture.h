// Test fixtures for the host: a fresh folder tree with the test component, song files written by
// the tests, the kernel run in-process and sound files read back.
#pragma once

#include "tests/support/temporary_folder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hosttest {

// root/data/zocs (the test component and its XML files), root/profile, root/work; removed at
// the end. Points the test component's log, the message-box log and the work folder into it.
class HostFolder {
    support::TemporaryFolder temporary{"host-test"};

  public:
    explicit HostFolder(bool withComponent = true);
    ~HostFolder();
    HostFolder(const HostFolder &) = delete;
    HostFolder &operator=(const HostFolder &) = delete;

    std::filesystem::path root, data, profile, work;

    // Writes a ".sine" song (key=value lines) and answers its path.
    std::string writeSong(const std::string &relativePath, const std::map<std::string, std::string> &values);
    // Values the test component logged under the key, in order.
    std::vector<std::string> logged(const std::string &key) const;
    std::vector<std::string> loggedKeys() const;
    std::string messageBoxes() const;
};

// Runs one kernel session in this process: sends the data folder, then run with the arguments
// joined as the launcher joins them. Captures what the host printed.
struct RunResult {
    int exitCode;
    std::string out, err;
};
RunResult runKernel(const std::filesystem::path &dataFolder, const std::vector<std::string> &arguments);

// Joins arguments as the launcher does: quotes around one with a blank or a quote, \" inside.
std::string joinArguments(const std::vector<std::string> &arguments);

struct SoundFile {
    int sampleRate = 0, channels = 0, format = 0;
    long frames = 0;
    std::vector<int> samples; // interleaved, as 32-bit full scale
};
bool readSoundFile(const std::string &path, SoundFile &sound);

// The sample the test converter writes for a frame (as 32-bit full scale).
int expectedSine(double frequency, int sampleRate, long frame);

std::string readText(const std::filesystem::path &path);

} // namespace hosttest
