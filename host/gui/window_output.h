// Where the windowed mode plays to: the sink of the output given with -o or chosen in the
// preferences (the sound card, a WAV or FLAC file, or none), paced to the music, made again when
// the user picks another output while nothing plays. A sound file holds every playback of the run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/playback/audio_sink.h"
#include "host/playback/run_long_sink.h"

namespace host {

// The setting that keeps the windowed mode's output between runs: "audio", "null" or a path
// ending in .wav or .flac.
inline constexpr const char *WINDOW_OUTPUT_SETTING = "WindowOutput";

// What the status line calls an output: "sound card", "none", or the file's path.
std::string outputDescription(const std::string &output);

class WindowOutput {
  public:
    // --start and --end, and what ends the playback once --end is reached.
    WindowOutput(long startMs, long endMs, std::function<void()> reachedEnd);
    ~WindowOutput();

    // Plays to the output named from here on; false and why when the name is no output. The
    // output before is closed; when its file could not be written out, error says so (and the
    // answer is still true). Only while nothing plays.
    bool use(const std::string &output, std::string &error);
    AudioSink &sink() { return *current; }
    // The output as it was named.
    const std::string &name() const { return named; }
    // Closes a sound file written over the run; false and why when it could not be written out.
    bool close(std::string &error);

  private:
    long startMs, endMs;
    std::function<void()> reachedEnd;
    std::unique_ptr<AudioSink> current;
    RunLongSink *soundFile = nullptr; // within current, when it writes a file
    std::string named;
};

} // namespace host
