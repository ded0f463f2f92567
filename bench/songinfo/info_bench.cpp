// studio --info as the song count grows, and the program's start-up.
//
// Each figure is the wall time of whole runs of the real program (loading the host and the
// components included): min_ms and median_ms over five runs, after one run that warms the caches.
#include "tests/endtoend/studio_run.h"

#include "bench/studio_bench_main.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int RUNS = 5;
constexpr int SONGS = 5000;

// Five runs of the arguments; false (with the error given to the state) when one fails.
bool timeRuns(benchmark::State &state, studiorun::StudioSession &session,
              const std::vector<std::string> &arguments) {
    std::vector<double> milliseconds;
    for (int run = 0; run <= RUNS; run++) {
        studiorun::StudioResult result = session.run(arguments, 600);
        if (result.exitCode != 0) {
            state.SkipWithError(("studio failed: " + result.err).c_str());
            return false;
        }
        if (run > 0)
            milliseconds.push_back(result.seconds * 1000);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["min_ms"] = milliseconds.front();
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.SetIterationTime(milliseconds[milliseconds.size() / 2] / 1000);
    return true;
}

// The demo song linked under SONGS names, all in one folder or 100 to a folder.
std::string songFolder(studiorun::StudioSession &session, int songsPerFolder) {
    std::string demo = studiorun::examplesFolder() + "/minuet.pc";
    fs::path top = session.path("songs");
    for (int song = 0; song < SONGS; song++) {
        fs::path folder = top / ("folder" + std::to_string(song / songsPerFolder));
        if (song % songsPerFolder == 0)
            fs::create_directories(folder);
        fs::create_hard_link(demo, folder / ("Song" + std::to_string(song) + ".pc"));
    }
    return top.string();
}

void infoOfFiveThousandSongs(benchmark::State &state, int songsPerFolder) {
    studiorun::StudioSession session;
    std::string folder = songFolder(session, songsPerFolder);
    for (auto _ : state)
        if (!timeRuns(state, session, {"--info", "--format", "tsv", folder}))
            return;
    state.counters["songs_per_folder"] = songsPerFolder;
    state.counters["per_song_us"] = state.counters["median_ms"] * 1000 / SONGS;
}
BENCHMARK_CAPTURE(infoOfFiveThousandSongs, one_folder, SONGS)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(infoOfFiveThousandSongs, folders_of_100, 100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The libraries the program file itself brings in when it starts (the dynamic loader's list,
// itself and the kernel's virtual library included); what it loads later is not counted. A
// session of its own: the loader reads the variable whatever its value.
int librariesAtStart(const std::string &preload) {
    studiorun::StudioSession session;
    if (!preload.empty())
        session.env("LD_PRELOAD", preload);
    session.env("LD_TRACE_LOADED_OBJECTS", "1");
    studiorun::StudioResult listed = session.run({});
    return static_cast<int>(std::count(listed.out.begin(), listed.out.end(), '\n'));
}

// preload: a library loaded before the program starts, for the start-up as it was when the
// program file brought in the whole platform layer.
void startUp(benchmark::State &state, std::vector<std::string> arguments, const std::string &preload) {
    studiorun::StudioSession session;
    for (std::string &argument : arguments)
        if (argument == "SONG")
            argument = studiorun::examplesFolder() + "/minuet.pc";
    std::string preloadPath = preload.empty() ? std::string() : studiorun::binFolder() + "/" + preload;
    if (!preloadPath.empty())
        session.env("LD_PRELOAD", preloadPath);
    state.counters["libraries_at_start"] = librariesAtStart(preloadPath);
    for (auto _ : state)
        if (!timeRuns(state, session, arguments))
            return;
}
BENCHMARK_CAPTURE(startUp, version, std::vector<std::string>{"--version"}, "")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startUp, version_with_the_whole_platform_layer, std::vector<std::string>{"--version"},
                  "libplatform.so")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startUp, help, std::vector<std::string>{"--help"}, "")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startUp, info_of_one_song, std::vector<std::string>{"--info", "SONG"}, "")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runStudioBenchmarks(argc, argv, STUDIO_BUILD_BIN_DIR);
}
