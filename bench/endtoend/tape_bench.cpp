// Making a tape: studio renders a folder of demo songs to one WAV file per song. "x_realtime" is
// how many times faster than the music the whole batch runs (the target is at least 1000); the
// figure includes starting the program and loading the host and the components.
#include "tests/endtoend/studio_run.h"

#include "bench/studio_bench_main.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// With the default settings (the built-in synthesizer open, nothing played on it) and, beside it,
// with --no-midi.
void renderFolderToSongFiles(benchmark::State &state, bool noMidi) {
    studiorun::StudioSession session;
    fs::create_directories(session.path("rolls"));
    const int copies = static_cast<int>(state.range(0));
    for (int copy = 0; copy < copies; copy++)
        for (const char *kind : {"pc", "mid", "esq"})
            fs::copy_file(studiorun::examplesFolder() + "/minuet." + kind,
                          session.path("rolls/" + std::to_string(copy) + " minuet." + kind));
    std::string tape = session.path("tape/");
    double musicSeconds = 0, programSeconds = 0;
    for (auto _ : state) {
        fs::remove_all(tape);
        std::vector<std::string> arguments = {"-q", "-o", tape, session.path("rolls")};
        if (noMidi)
            arguments.insert(arguments.begin(), "--no-midi");
        studiorun::StudioResult result = session.run(arguments, 600);
        if (result.exitCode != 0) {
            state.SkipWithError(("studio failed: " + result.err).c_str());
            return;
        }
        state.SetIterationTime(result.seconds);
        programSeconds += result.seconds;
        musicSeconds = 0;
        for (const auto &file : fs::directory_iterator(tape))
            musicSeconds += static_cast<double>(file.file_size() - 44) / 4 / 48000;
    }
    state.counters["songs"] = copies * 3;
    state.counters["music_s"] = musicSeconds;
    state.counters["x_realtime"] = musicSeconds * static_cast<double>(state.iterations()) / programSeconds;
}
BENCHMARK_CAPTURE(renderFolderToSongFiles, defaults, false)
    ->Arg(4)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFolderToSongFiles, no_midi, true)
    ->Arg(4)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runStudioBenchmarks(argc, argv, STUDIO_BUILD_BIN_DIR);
}
