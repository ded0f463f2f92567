// Cost of a call through a live link, the per-frame path from the playback thread to a window:
// with the link set, with it empty, and while another thread calls through the same link.
#include "runtime/live_link.h"

#include <benchmark/benchmark.h>

namespace {

struct Counter {
    int calls = 0;
};

LiveLink<Counter> sharedLink;
Counter sharedTarget;

void callThroughLink(benchmark::State &state) {
    LiveLink<Counter> link;
    Counter target;
    link.set(&target);
    for (auto _ : state)
        link.with([](Counter &counter) { counter.calls++; });
    benchmark::DoNotOptimize(target.calls);
}
BENCHMARK(callThroughLink);

void callThroughEmptyLink(benchmark::State &state) {
    LiveLink<Counter> link;
    for (auto _ : state)
        benchmark::DoNotOptimize(link.with([](Counter &counter) { counter.calls++; }));
}
BENCHMARK(callThroughEmptyLink);

// Two threads on one link share its counter: the worst case, as the playback thread and a window
// never both call this often.
void callThroughSharedLink(benchmark::State &state) {
    if (state.thread_index() == 0)
        sharedLink.set(&sharedTarget);
    for (auto _ : state)
        sharedLink.with([](Counter &counter) { benchmark::DoNotOptimize(counter.calls); });
}
BENCHMARK(callThroughSharedLink)->Threads(2);

} // namespace

BENCHMARK_MAIN();
