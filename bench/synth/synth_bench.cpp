// The built-in synthesizer at work: rendering a 4-minute song with piano and band to a WAV file,
// against the fluidsynth program rendering the same song to a file in the same run, and the CPU
// that playing a song in real time takes with the band (the null output paced at real time stands
// in for the sound card).
//
// Both renders use the default General MIDI font (/usr/share/sounds/sf2/default-GM.sf2), and
// again the small TimGM6mb.sf2, so the figures include loading them.
#include "tests/endtoend/band_song.h"
#include "tests/endtoend/studio_run.h"

#include "bench/peak_memory_run.h"
#include "bench/studio_bench_main.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

constexpr const char *FONT = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr int SONG_SECONDS = 240;

// CPU seconds (user and system) of every child process waited for so far.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool haveFont(benchmark::State &state, const char *font = FONT) {
    if (fs::exists(font))
        return true;
    state.SkipWithError((std::string("no sound font ") + font).c_str());
    return false;
}

constexpr const char *SMALL_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// One render of the song by studio, in seconds; negative when it failed (the reason in error).
double studioRender(studiorun::StudioSession &session, const char *font, const std::string &song,
                    std::string &error) {
    studiorun::StudioResult result = session.run(
        {"-q", "--set", std::string("SynthSoundFont=") + font, "-o", session.path("out.wav"), song}, 600);
    if (result.exitCode != 0) {
        error = "studio failed: " + result.err;
        return -1;
    }
    return result.seconds;
}

// One render of the same song (all its channels) to a file by the fluidsynth program, in seconds;
// negative when it failed.
double fluidsynthRender(studiorun::StudioSession &session, const char *font, const std::string &song,
                        std::string &error) {
    std::string command = "fluidsynth -n -i -q -r 48000 -T wav -O s16 -F '" + session.path("reference.wav") +
                          "' '" + font + "' '" + song + "' >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        error = "fluidsynth failed";
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using Render = double (*)(studiorun::StudioSession &, const char *, const std::string &, std::string &);

bool canRender(benchmark::State &state, const char *font, Render render) {
    if (!haveFont(state, font))
        return false;
    if (render == fluidsynthRender && std::system("command -v fluidsynth >/dev/null 2>&1") != 0) {
        state.SkipWithError("the fluidsynth program is not installed");
        return false;
    }
    return true;
}

// One side alone: "x_realtime" is how many times faster than the music the render runs.
void renderFourMinutesWithBand(benchmark::State &state, const char *font, Render render) {
    if (!canRender(state, font, render))
        return;
    studiorun::StudioSession session;
    std::string song = session.path("four minutes.mid");
    bandsong::save(song, {.seconds = SONG_SECONDS});
    double programSeconds = 0;
    for (auto _ : state) {
        std::string error;
        double seconds = render(session, font, song, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        programSeconds += seconds;
    }
    state.counters["x_realtime"] = SONG_SECONDS * static_cast<double>(state.iterations()) / programSeconds;
}
BENCHMARK_CAPTURE(renderFourMinutesWithBand, default_font, FONT, studioRender)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFourMinutesWithBand, small_font, SMALL_FONT, studioRender)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFourMinutesWithBand, fluidsynth_default_font, FONT, fluidsynthRender)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderFourMinutesWithBand, fluidsynth_small_font, SMALL_FONT, fluidsynthRender)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);

// Both sides in turn in every iteration, so a machine whose speed drifts over minutes slows both
// alike: "x_fluidsynth" is how many times faster than fluidsynth studio renders the song (the time
// reported is studio's).
void bandBesideFluidsynth(benchmark::State &state, const char *font) {
    if (!canRender(state, font, fluidsynthRender))
        return;
    studiorun::StudioSession session;
    std::string song = session.path("four minutes.mid");
    bandsong::save(song, {.seconds = SONG_SECONDS});
    double studioSeconds = 0, fluidsynthSeconds = 0;
    for (auto _ : state) {
        std::string error;
        double ours = studioRender(session, font, song, error);
        double theirs = ours < 0 ? -1 : fluidsynthRender(session, font, song, error);
        if (theirs < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(ours);
        studioSeconds += ours;
        fluidsynthSeconds += theirs;
    }
    state.counters["x_fluidsynth"] = fluidsynthSeconds / studioSeconds;
}
BENCHMARK_CAPTURE(bandBesideFluidsynth, default_font, FONT)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bandBesideFluidsynth, small_font, SMALL_FONT)
    ->UseManualTime()
    ->ComputeStatistics("min", smallestOf)
    ->Unit(benchmark::kMillisecond);

// An hour-long song with its band rendered to a WAV file; "peak_rss_MB" is the program's largest
// resident set, "font_MB" the size of the sound font it holds in memory.
void renderOneHourWithBandPeakMemory(benchmark::State &state) {
    if (!haveFont(state))
        return;
    studiorun::StudioSession session;
    std::string song = session.path("an hour.mid");
    bandsong::save(song, {.seconds = 3600});
    std::string target = session.path("hour.wav");
    if (!runForPeakMemory(state, session,
                          {"-q", "--set", std::string("SynthSoundFont=") + FONT, "-o", target, song}, target,
                          3600))
        return;
    state.counters["font_MB"] = static_cast<double>(fs::file_size(FONT)) / (1024.0 * 1024.0);
}
BENCHMARK(renderOneHourWithBandPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Playing 30 seconds in real time; "cpu_percent" is the program's CPU time over its running time,
// in percent of one core, with the band on the built-in synthesizer and without MIDI.
void playLive(benchmark::State &state, bool withBand) {
    if (!haveFont(state))
        return;
    studiorun::StudioSession session;
    std::string song = session.path("half a minute.mid");
    bandsong::save(song, {.seconds = 30});
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        std::vector<std::string> arguments = {"-q", "--realtime", "-o", "null", song};
        arguments.insert(arguments.begin(), withBand ? std::string("--set") : std::string("--no-midi"));
        if (withBand)
            arguments.insert(arguments.begin() + 1, std::string("SynthSoundFont=") + FONT);
        double before = childCpuSeconds();
        studiorun::StudioResult result = session.run(arguments, 300);
        if (result.exitCode != 0) {
            state.SkipWithError(("studio failed: " + result.err).c_str());
            return;
        }
        cpu += childCpuSeconds() - before;
        wall += result.seconds;
        state.SetIterationTime(result.seconds);
    }
    state.counters["cpu_percent"] = 100 * cpu / wall;
}
BENCHMARK_CAPTURE(playLive, band, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playLive, no_midi, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runStudioBenchmarks(argc, argv, STUDIO_BUILD_BIN_DIR);
}
