// Cost of building one frame: emit() alone, and emit() with the events of a busy song.
#include "klavex/playback/encoder/frame_encoder.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EmitIdle(benchmark::State &state) {
    FrameEncoder encoder;
    for (auto _ : state) {
        PianocorderFrame frame = encoder.emit();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_EmitIdle);

// Every frame strikes or releases a ten-note chord spread over both halves, and the sustain pedal
// changes every eighth frame, so every stroke, gap, volume and split path is busy.
void BM_EmitBusy(benchmark::State &state) {
    static constexpr int chord[10] = {28, 36, 43, 52, 60, 64, 65, 66, 79, 100};
    FrameEncoder encoder;
    encoder.setRange(35, 90);
    unsigned frameNumber = 0;
    for (auto _ : state) {
        encoder.setTick(static_cast<int>(frameNumber * 37 % 128));
        bool strike = (frameNumber & 1) == 0;
        for (int i = 0; i < 10; i++)
            encoder.noteEvent(chord[i], strike ? 30 + static_cast<int>((frameNumber + i * 7) % 97) : 0);
        if ((frameNumber & 7) == 0)
            encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, (frameNumber & 8) != 0 ? 127 : 0);
        PianocorderFrame frame = encoder.emit();
        benchmark::DoNotOptimize(frame);
        frameNumber++;
    }
}
BENCHMARK(BM_EmitBusy);

} // namespace

BENCHMARK_MAIN();
