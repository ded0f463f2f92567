// Fixture helpers for the host's tests.
#include "tests/host/host_fixture.h"

#include "host/kernel/kernel.h"
#include "runtime/dispatchcall.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sstream>

namespace hosttest {

namespace fs = std::filesystem;

std::string readText(const fs::path &path) {
    return support::readText(path);
}

// Every new folder points the process-wide variables at itself, so tests use one HostFolder at a
// time. The profile folder is only named here, not created.
HostFolder::HostFolder(bool withComponent) {
    root = temporary.folder();
    data = root / "data";
    profile = root / "profile";
    work = root / "work";
    // Creates data/zocs on the way, which the copy and the file streams below need, since neither
    // makes missing folders.
    fs::create_directories(data / "zocs" / "xml" / "hosttest");
    fs::create_directories(work);
    if (withComponent)
        fs::copy_file(HOST_TEST_COMPONENT, data / "zocs" / "hosttest.zoc");
    std::ofstream(data / "zocs/xml/hosttest/definitions.xml")
        << "<definitions><page id=\"test\"/></definitions>\n";
    std::ofstream(data / "zocs/xml/hosttest/good.xml") << "<?xml version=\"1.0\"?><root><item/></root>\n";
    // The item element is never closed, which makes this file malformed on purpose next to
    // good.xml.
    std::ofstream(data / "zocs/xml/hosttest/bad.xml") << "<root><item></root>\n";
    setenv("STUDIO_TEST_COMPONENT_LOG", (root / "component.log").c_str(), 1);
    setenv("STUDIO_MESSAGEBOX_LOG", (root / "boxes.log").c_str(), 1);
    setenv("STUDIO_MESSAGEBOX_ANSWER", "no", 1);
    setenv("STUDIO_TEST_WORK_DIR", work.c_str(), 1);
    // Clears what an earlier test may have left set, so a test that wants the probe must set the
    // variable after making its HostFolder.
    unsetenv("STUDIO_TEST_PROBE");
    unsetenv("STUDIO_PROFILE");
}

HostFolder::~HostFolder() = default;

std::string HostFolder::writeSong(const std::string &relativePath,
                                  const std::map<std::string, std::string> &values) {
    fs::path path = work / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream file(path);
    file << "sine\n";
    // The map hands out its keys sorted, so the lines follow key order and not the order in which
    // a test lists them.
    for (const auto &[key, value] : values)
        file << key << "=" << value << "\n";
    return path.string();
}

std::vector<std::string> HostFolder::logged(const std::string &key) const {
    std::vector<std::string> values;
    std::istringstream lines(readText(root / "component.log"));
    std::string line;
    // The "=" is part of the match, so "utf16" does not pick up "utf16_size=8". Only the first "="
    // splits: "changed=Repeat=1" gives "Repeat=1" for "changed".
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            values.push_back(line.substr(key.size() + 1));
    return values;
}

// Answers the whole lines, values included, which keeps the order between different keys that
// logged loses.
std::vector<std::string> HostFolder::loggedKeys() const {
    std::vector<std::string> keys;
    std::istringstream lines(readText(root / "component.log"));
    std::string line;
    while (std::getline(lines, line))
        keys.push_back(line);
    return keys;
}

std::string HostFolder::messageBoxes() const {
    return readText(root / "boxes.log");
}

std::string joinArguments(const std::vector<std::string> &arguments) {
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        // An argument such as A=b c becomes "A=b c" in quotes, while one without blanks or quotes
        // goes in as it is.
        if (argument.find_first_of(" \"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        for (char c : argument)
            line += c == '"' ? std::string("\\\"") : std::string(1, c);
        line += '"';
    }
    return line;
}

RunResult runKernel(const fs::path &dataFolder, const std::vector<std::string> &arguments) {
    host::Kernel kernel;
    std::string folder = dataFolder.string();
    // The folder is sent before run, and before the capture starts, so RunResult holds only what
    // is printed during run itself.
    dispatchSend(&kernel, host::KernelCode::setAppDirectory, folder.c_str());
    std::string line = joinArguments(arguments);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int32_t exitCode = dispatchCall<int32_t>(&kernel, host::KernelCode::run, -1, line.c_str(),
                                             static_cast<Dispatchable *>(nullptr));
    // Braces evaluate from left to right, and fetching each text also ends its capture. Captures
    // cannot nest, so kernel runs must not overlap.
    RunResult result{exitCode, testing::internal::GetCapturedStdout(),
                     testing::internal::GetCapturedStderr()};
    return result;
}

bool readSoundFile(const std::string &path, SoundFile &sound) {
    // libsndfile wants the format field zeroed before a file is opened for reading.
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    sound.format = info.format;
    sound.frames = static_cast<long>(info.frames);
    sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // The count is in frames, while the buffer holds frames times channels. Samples are scaled to
    // 32 bits, so one step of a 16-bit file shows as 65536.
    sf_readf_int(file, sound.samples.data(), info.frames);
    sf_close(file);
    return true;
}

int expectedSine(double frequency, int sampleRate, long frame) {
    // Half of full scale: the peaks lie near 1073741823, and frame 0 is 0.
    return static_cast<int>(
        std::lround(0.5 * std::sin(2 * M_PI * frequency * frame / sampleRate) * 2147483647.0));
}

} // namespace hosttest
