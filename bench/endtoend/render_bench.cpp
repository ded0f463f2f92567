// studio rendering long Pianocorder songs: speed against real time, and the program's peak memory.
//
// The songs are the demo song's frames repeated to the wanted length. Each run starts the real
// program, so the figures include loading the host and the components.
#include "tests/endtoend/studio_run.h"

#include "bench/peak_memory_run.h"
#include "bench/studio_bench_main.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes a .pc song of the given length made of the demo song's frames, over and over.
std::string writeLongSong(studiorun::StudioSession &session, int seconds) {
    std::vector<uint8_t> demo = studiorun::readBytes(studiorun::examplesFolder() + "/minuet.pc");
    std::vector<uint8_t> header(demo.begin(), demo.begin() + 32);
    size_t demoFrames = (demo.size() - 32) / 16;
    uint32_t frameCount = static_cast<uint32_t>(static_cast<uint64_t>(seconds) * 4500 / 128);
    for (int i = 0; i < 4; i++)
        header[11 + i] = static_cast<uint8_t>(frameCount >> (24 - 8 * i));
    std::string path = session.path("long song.pc");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(header.data()), 32);
    for (uint32_t frame = 0; frame < frameCount; frame++)
        out.write(reinterpret_cast<const char *>(demo.data() + 32 + 16 * (frame % demoFrames)), 16);
    return path;
}

double wavSeconds(const std::string &path) {
    std::error_code error;
    auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<double>(size - 44) / 4 / 48000;
}

// Rendering a 10-minute song with the settings a new user has, and beside it with --no-midi (the
// song sends the built-in synthesizer nothing, so both should cost the same); "x_realtime" is how
// many times faster than the music it runs.
void renderTenMinutes(benchmark::State &state, const char *output, bool noMidi) {
    studiorun::StudioSession session;
    std::string song = writeLongSong(session, 600);
    bool toFile = std::string(output) == "wav";
    std::string target = toFile ? session.path("out.wav") : "null";
    double musicSeconds = 600, programSeconds = 0;
    std::vector<std::string> arguments = {"-q", "-o", target, song};
    if (noMidi)
        arguments.insert(arguments.begin(), "--no-midi");
    for (auto _ : state) {
        studiorun::StudioResult result = session.run(arguments, 600);
        if (result.exitCode != 0) {
            state.SkipWithError(("studio failed: " + result.err).c_str());
            return;
        }
        state.SetIterationTime(result.seconds);
        programSeconds += result.seconds;
        if (toFile)
            musicSeconds = wavSeconds(target);
    }
    state.counters["music_s"] = musicSeconds;
    state.counters["x_realtime"] = musicSeconds * static_cast<double>(state.iterations()) / programSeconds;
}
BENCHMARK_CAPTURE(renderTenMinutes, wav, "wav", false)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenMinutes, wav_no_midi, "wav", true)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenMinutes, null, "null", false)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenMinutes, null_no_midi, "null", true)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);

// Rendering an hour-long song to a WAV file, with the default settings and with --no-midi;
// "peak_rss_MB" is the program's largest resident set.
void renderOneHourPeakMemory(benchmark::State &state, bool noMidi) {
    studiorun::StudioSession session;
    std::string song = writeLongSong(session, 3600);
    std::string target = session.path("hour.wav");
    std::vector<std::string> arguments = {"-q", "-o", target, song};
    if (noMidi)
        arguments.insert(arguments.begin(), "--no-midi");
    runForPeakMemory(state, session, arguments, target, 1800);
}
BENCHMARK_CAPTURE(renderOneHourPeakMemory, defaults, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderOneHourPeakMemory, no_midi, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runStudioBenchmarks(argc, argv, STUDIO_BUILD_BIN_DIR);
}
