// Decoding speed of the tape decoder: one minute of tape signal at 48 kHz (a stereo recording with
// the signal on one channel), from samples to frames. The counter "realtime" is the recording's
// duration over the time taken; the target is at least 200.
#include "klavex/playback/tapedecoder/tape_decoder.h"
#include "tools/taperobustness/signal_impairments.h"
#include "tools/taperobustness/tape_signal_render.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void decodeOneMinute(benchmark::State &state) {
    const double rate = 48000;
    const size_t frameCount = static_cast<size_t>(60 * 4500 / 128);
    std::mt19937 random(11);
    std::vector<PianocorderFrame> frames;
    for (size_t i = 0; i < frameCount; i++) {
        PianocorderFrame frame = PianocorderFrame::blank();
        for (int byte = 2; byte < 14; byte++)
            frame.bytes[byte] = static_cast<uint8_t>(random() & random());
        frames.push_back(frame);
    }
    std::vector<float> signal = impairments::renderTapeSignal(frames, 4500, rate);
    impairments::addNoise(signal, 30);
    std::vector<float> silent(signal.size(), 0.0f);
    const double seconds = static_cast<double>(signal.size()) / rate;
    size_t decoded = 0;
    for (auto _ : state) {
        TapeDecoding decoding = TapeDecoder().decode({silent.data(), signal.data()}, signal.size(), rate);
        decoded = decoding.songs.empty() ? 0 : decoding.songs[0].framesRead;
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["realtime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_read"] = static_cast<double>(decoded);
}

BENCHMARK(decodeOneMinute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
