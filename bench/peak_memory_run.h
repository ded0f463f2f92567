// Benchmarks of the studio program's peak memory: each iteration runs it once.
#pragma once

#include "tests/endtoend/studio_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Runs studio with the arguments once an iteration, timing the run and removing target (the file
// it writes) after it; "peak_rss_MB" is its largest resident set over the runs. False when a run
// failed (the benchmark is then skipped with studio's message).
inline bool runForPeakMemory(benchmark::State &state, studiorun::StudioSession &session,
                             const std::vector<std::string> &arguments, const std::string &target,
                             int timeoutSeconds) {
    long peakKb = 0;
    for (auto _ : state) {
        studiorun::StudioResult result = session.run(arguments, timeoutSeconds);
        if (result.exitCode != 0) {
            state.SkipWithError(("studio failed: " + result.err).c_str());
            return false;
        }
        state.SetIterationTime(result.seconds);
        peakKb = std::max(peakKb, result.peakMemoryKb);
        std::filesystem::remove(target);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    return true;
}
