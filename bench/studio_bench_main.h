// The main function of benchmarks that run the studio program of the build tree.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

// The smallest of the repetitions (--benchmark_repetitions), beside Google Benchmark's median.
inline double smallestOf(const std::vector<double> &values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Runs the registered benchmarks with the program beside them (STUDIO_BIN_DIR, unless set).
inline int runStudioBenchmarks(int argc, char **argv, const char *buildBinFolder) {
    setenv("STUDIO_BIN_DIR", buildBinFolder, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
