// How fast the WAV sink writes 16-bit stereo audio, in bytes of audio per second.
#include "host/playback/audio_sink.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void WavSinkWrite(benchmark::State &state) {
    const size_t blockBytes = static_cast<size_t>(state.range(0));
    char folder[] = "/tmp/host-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string path = std::string(folder) + "/out.wav";
    std::vector<unsigned char> block(blockBytes);
    for (size_t i = 0; i < block.size(); i++)
        block[i] = static_cast<unsigned char>(i * 7);
    const host::AudioFormat format{48000, 16, 2};
    size_t written = 0;
    auto sink = host::makeSoundFileSink(path, false);
    for (auto _ : state) {
        // Start a new file before a WAV file's 4 GiB limit.
        if (written > (1ull << 30)) {
            sink->finish();
            sink = host::makeSoundFileSink(path, false);
            written = 0;
        }
        if (!sink->write(format, block.data(), block.size())) {
            state.SkipWithError(sink->error().c_str());
            break;
        }
        written += block.size();
    }
    sink->finish();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(blockBytes));
    std::remove(path.c_str());
    rmdir(folder);
}
// A klavex block (1000 frames) and a larger one.
BENCHMARK(WavSinkWrite)->Arg(4000)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
