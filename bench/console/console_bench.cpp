// One console tick: the worst cases are a tick that writes a glyph while effects run, and a tick
// that drains a long backlog of bytes that do not end the tick.
#include <benchmark/benchmark.h>

#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/superscan_console.h"

namespace {

void feedText(SuperscanConsole &console, const char *text) {
    for (const char *c = text; *c; c++)
        console.feedByte(static_cast<uint8_t>(*c));
}

// Text that keeps scrolling in at the right edge while it blinks, on a full panel.
void BM_TickScrollingText(benchmark::State &state) {
    SuperscanConsole console;
    console.feedByte(SuperscanCode::BLINK_TOGGLE);
    for (auto _ : state) {
        if (console.queuedBytes() < 64)
            feedText(console, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ");
        benchmark::DoNotOptimize(console.tick());
    }
}
BENCHMARK(BM_TickScrollingText);

// A glyph redefinition that refreshes every position of the panel.
void BM_TickGlyphRefresh(benchmark::State &state) {
    SuperscanConsole console;
    for (int i = 0; i < SuperscanConsole::POSITIONS; i++)
        console.feedByte(SuperscanCode::FIRST_CUSTOM_GLYPH);
    while (console.isBusy())
        console.tick();
    int phase = 0;
    for (auto _ : state) {
        console.feedByte(SuperscanCode::DEFINE_GLYPH);
        console.feedByte(0);
        feedText(console, (phase++ & 1) ? "7F414141417F" : "003E3E3E3E00");
        benchmark::DoNotOptimize(console.tick());
    }
}
BENCHMARK(BM_TickGlyphRefresh);

// A backlog of 200 zero bytes before each character: drained within one tick.
void BM_TickIdleBacklog(benchmark::State &state) {
    SuperscanConsole console;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 200; i++)
            console.feedByte(0);
        console.feedByte('A');
        state.ResumeTiming();
        benchmark::DoNotOptimize(console.tick());
    }
}
BENCHMARK(BM_TickIdleBacklog);

// Reading the lit LEDs, as the renderer does once per drawn frame.
void BM_ReadPanel(benchmark::State &state) {
    SuperscanConsole console;
    feedText(console, "\x0f\x17"
                      "INVERSE BLINKING TEXT");
    for (int i = 0; i < 40; i++)
        console.tick();
    LedPanel panel;
    for (auto _ : state) {
        console.readPanel(panel);
        benchmark::DoNotOptimize(panel);
    }
}
BENCHMARK(BM_ReadPanel);

} // namespace

BENCHMARK_MAIN();
