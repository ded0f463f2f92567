// Cost of the composer per Pianocorder frame: observeFrame plus nextDisplayByte, with the fake
// clock moving one frame each time so that messages and animations come and go as in playback.
#include <benchmark/benchmark.h>

#include "klavex/display/composer/led_composer.h"
#include "platform/timer/clock.h"

namespace {

void runFrames(benchmark::State &state, bool keyboardMode) {
    platform::FakeClock clock(0, 1767225600 + 14 * 3600);
    LedSharedState shared;
    LedComposer composer(clock, shared);
    composer.seedRandom(42);
    composer.setUserText("Welcome to the music room");
    composer.setKeyboardMode(keyboardMode);
    composer.startSong("Maple Leaf Rag", "Scott Joplin", "John Smith", "Roll 1234", false);
    PianocorderFrame frame = PianocorderFrame::blank();
    uint32_t noise = 1;
    long frames = 0;
    for (auto _ : state) {
        // A few keys change in every frame, as in busy piano music.
        noise = noise * 1103515245u + 12345u;
        frame.bytes[2 + (noise >> 16) % 5] ^= static_cast<uint8_t>(1u << ((noise >> 8) & 7));
        frame.setBassVolume(static_cast<int>((noise >> 20) & 31));
        composer.observeFrame(frame);
        composer.setProgress(static_cast<int>(frames / 600 % 101));
        benchmark::DoNotOptimize(composer.nextDisplayByte());
        clock.advanceMicroseconds(28444);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}

void BM_ComposerFrame(benchmark::State &state) {
    runFrames(state, false);
}
void BM_ComposerKeyboardFrame(benchmark::State &state) {
    runFrames(state, true);
}

} // namespace

BENCHMARK(BM_ComposerFrame)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposerKeyboardFrame)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
