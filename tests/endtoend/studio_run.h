// Runs the built studio program as a user would, in a fresh folder with a fresh profile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temporary_folder.h"

namespace studiorun {

using StudioResult = support::ProgramResult;

// One session: a temporary work folder (removed at the end) with a profile folder of its own. The
// program gets the caller's environment without any STUDIO_ variable, then the session's: the
// profile, a message-box log, the virtual MIDI backend (so no real synthesizer is ever played),
// and whatever env() sets.
class StudioSession {
  public:
    StudioSession();
    ~StudioSession();
    StudioSession(const StudioSession &) = delete;
    StudioSession &operator=(const StudioSession &) = delete;

    const std::filesystem::path &folder() const { return work; }
    std::string path(const std::string &name) const { return (work / name).string(); }
    void env(const std::string &name, const std::string &value) { variables[name] = value; }
    // The following runs read stdin from this file (empty: /dev/null).
    void input(const std::string &path) { inputPath = path; }

    // Runs bin/studio with the arguments; a run that takes longer than timeoutSeconds is killed.
    StudioResult run(const std::vector<std::string> &arguments, int timeoutSeconds = 120);

    // Runs a bash script in the session's environment, the program's path in $STUDIO (for
    // pipes and limits a plain run cannot set up).
    StudioResult runShell(const std::string &script, int timeoutSeconds = 120);

    // The message boxes shown so far, one "<caption>\t<text>" a line.
    std::vector<std::string> messageBoxes() const;

  private:
    support::TemporaryFolder temporary{"studio-endtoend"};
    std::filesystem::path work = temporary.folder();
    std::map<std::string, std::string> variables;
    std::string inputPath;
};

// The build's bin/ folder (STUDIO_BIN_DIR), or empty when the tests were started without it.
std::string binFolder();

// The repository's examples/ folder.
std::string examplesFolder();

std::string readText(const std::string &path);
std::vector<std::string> readLines(const std::string &path);
std::vector<uint8_t> readBytes(const std::string &path);

struct Audio {
    int sampleRate = 0;
    int channels = 0;
    int format = 0; // libsndfile's format word
    std::vector<int16_t> left, right;
    double seconds() const { return sampleRate > 0 ? static_cast<double>(left.size()) / sampleRate : 0; }
};

// Reads a sound file through libsndfile; false with the reason in error.
bool readAudio(const std::string &path, Audio &audio, std::string &error);

} // namespace studiorun
