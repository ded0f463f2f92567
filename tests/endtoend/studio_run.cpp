/*
 * Starts the studio program, or a bash script around it, in a session's temporary folder and reads
 * back the files it leaves. The constructor sets the session's variables, callers may add more
 * between runs, and each run lays them over an environment cleared of STUDIO_ names. Text and
 * bytes are read by the support helpers, sound files through libsndfile.
 */
#include "tests/endtoend/studio_run.h"

#include <cstdlib>
#include <sndfile.h>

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
    // Made before any run, because the profile variable points to it.
    fs::create_directories(work / "profile");
    variables["STUDIO_PROFILE"] = (work / "profile").string();
    variables["STUDIO_MESSAGEBOX_LOG"] = (work / "message-boxes.log").string();
    variables["STUDIO_MIDI"] = "virtual";
}

StudioSession::~StudioSession() = default;

StudioResult StudioSession::run(const std::vector<std::string> &arguments, int timeoutSeconds) {
    support::ProgramRun run;
    run.program = (fs::path(binFolder()) / "studio").string();
    run.arguments = arguments;
    run.environment = support::environmentWithout("STUDIO_");
    for (const auto &[name, value] : variables)
        run.environment[name] = value;
    run.outputFolder = work.string();
    run.timeoutSeconds = timeoutSeconds;
    run.inputPath = inputPath;
    return support::runProgram(run);
}

// Does not pass on the session's input file; a script arranges its own input.
StudioResult StudioSession::runShell(const std::string &script, int timeoutSeconds) {
    support::ProgramRun run;
    run.program = "/bin/bash";
    run.arguments = {"-c", script};
    run.environment = support::environmentWithout("STUDIO_");
    for (const auto &[name, value] : variables)
        run.environment[name] = value;
    run.environment["STUDIO"] = (fs::path(binFolder()) / "studio").string();
    run.outputFolder = work.string();
    run.timeoutSeconds = timeoutSeconds;
    return support::runProgram(run);
}

std::vector<std::string> StudioSession::messageBoxes() const {
    return readLines(variables.at("STUDIO_MESSAGEBOX_LOG"));
}

std::string readText(const std::string &path) {
    return support::readText(path);
}

std::vector<std::string> readLines(const std::string &path) {
    return support::readLines(path);
}

std::vector<uint8_t> readBytes(const std::string &path) {
    return support::readBytes(path);
}

bool readAudio(const std::string &path, Audio &audio, std::string &error) {
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // No handle exists after a failed open, and libsndfile then reports the error for a null
        // one.
        error = std::string("cannot read ") + path + ": " + sf_strerror(nullptr);
        return false;
    }
    audio = Audio{};
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    // Samples are read as 16 bits whatever the file stores, so WAV and FLAC compare alike.
    std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    // Counted in frames: 100 stereo frames fill 200 samples.
    if (read != info.frames) {
        error = "short read of " + path;
        return false;
    }
    // Channels alternate, so stereo frame 3 is samples 6 and 7. Further channels are ignored, and
    // mono leaves right empty.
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
