// The main function of benchmarks that run the studio program of the build tree.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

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
