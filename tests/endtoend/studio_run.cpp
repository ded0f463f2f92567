#include "tests/endtoend/studio_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace studiorun {

namespace fs = std::filesystem;

std::string binFolder() {
    const char *bin = std::getenv("STUDIO_BIN_DIR");
    return bin == nullptr ? std::string() : std::string(bin);
}

std::string examplesFolder() {
    return STUDIO_EXAMPLES_DIR;
}

StudioSession::StudioSession() {
    std::string pattern = (fs::temp_directory_path() / "studio-endtoend-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        work = pattern;
    fs::create_directories(work / "profile");
    variables["STUDIO_PROFILE"] = (work / "profile").string();
    variables["STUDIO_MESSAGEBOX_LOG"] = (work / "message-boxes.log").string();
    variables["STUDIO_MIDI"] = "virtual";
}

StudioSession::~StudioSession() {
    std::error_code ignored;
    if (!work.empty())
        fs::remove_all(work, ignored);
}

StudioResult StudioSession::run(const std::vector<std::string> &arguments, int timeoutSeconds) {
    StudioResult result;
    std::string program = (fs::path(binFolder()) / "studio").string();
    std::vector<std::string> argumentTexts = {program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; entry++)
        if (std::strncmp(*entry, "STUDIO_", 7) != 0)
            environment.emplace_back(*entry);
    for (const auto &[name, value] : variables)
        environment.push_back(name + "=" + value);
    auto pointers = [](std::vector<std::string> &texts) {
        std::vector<char *> list;
        for (std::string &text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char *> argv = pointers(argumentTexts), envp = pointers(environment);
    std::string outPath = path("stdout.txt"), errPath = path("stderr.txt");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot start " + program + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    struct rusage usage {};
    auto deadline = started + std::chrono::seconds(timeoutSeconds);
    while (true) {
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (done < 0) {
            result.err = std::string("waiting for studio failed: ") + std::strerror(errno);
            return result;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            result.err = "studio did not finish within " + std::to_string(timeoutSeconds) + " s";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.peakMemoryKb = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

std::vector<std::string> StudioSession::messageBoxes() const {
    return readLines(variables.at("STUDIO_MESSAGEBOX_LOG"));
}

std::string readText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> readBytes(const std::string &path) {
    std::string text = readText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool readAudio(const std::string &path, Audio &audio, std::string &error) {
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = std::string("cannot read ") + path + ": " + sf_strerror(nullptr);
        return false;
    }
    audio = Audio{};
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) {
        error = "short read of " + path;
        return false;
    }
    if (info.channels >= 2) {
        for (size_t i = 0; i < static_cast<size_t>(info.frames); i++) {
            audio.left.push_back(samples[i * static_cast<size_t>(info.channels)]);
            audio.right.push_back(samples[i * static_cast<size_t>(info.channels) + 1]);
        }
    } else {
        audio.left = samples;
    }
    return true;
}

} // namespace studiorun
