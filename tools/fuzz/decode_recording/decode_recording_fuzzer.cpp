// Fuzzes the reading of a recording by `studio decode`: the input is the sound file (WAV, FLAC or
// anything libsndfile takes), read through libsndfile from an in-memory file, its header's length
// checked and its samples decoded. Only the first MAX_SECONDS are decoded, so that a small file
// that expands to hours (a FLAC of constant samples) costs no more than a short recording.
#include "klavex/playback/tapedecoder/recording_decode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr double MAX_SECONDS = 0.5;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int file = memfd_create("recording", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    RecordingRead outcome;
    std::string error;
    volatile size_t sink = 0;
    if (readRecording(
            path,
            [&sink](int percent) {
                sink = sink + static_cast<size_t>(percent);
                return true;
            },
            outcome, error, MAX_SECONDS))
        for (const DecodedTapeSong &song : outcome.decoding.songs)
            sink = sink + song.frames.size() + song.losses.size();
    return 0;
}
