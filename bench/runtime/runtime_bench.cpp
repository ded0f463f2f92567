// Costs of the runtime's containers and strings: list growth, snapshot walks, sorted lookups and
// formatting.
#include "runtime/ptrlist.h"
#include "runtime/runtime_string.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Keyed {
    std::string name;
    const char *getName() const { return name.c_str(); }
};

// The list is new in every iteration, so its growth from empty is timed each time. One address is
// added over and over, which keeps the making of items out of the figure.
void appendItems(benchmark::State &state) {
    static int value = 0;
    for (auto _ : state) {
        PtrList<int> list;
        for (int64_t i = 0; i < state.range(0); i++)
            list.addItem(&value);
        benchmark::DoNotOptimize(list.getNumItems());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(appendItems)->Arg(100)->Arg(10000);

void snapshotWalk(benchmark::State &state) {
    static int value = 0;
    PtrList<int> list;
    for (int64_t i = 0; i < state.range(0); i++)
        list.addItem(&value);
    for (auto _ : state) {
        int visited = 0;
        // Made inside the timed loop, so taking the snapshot counts along with the walk.
        PtrListSnapshot<int> snapshot(list);
        for (int *item : snapshot)
            visited += item != nullptr;
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(snapshotWalk)->Arg(16)->Arg(1000);

void sortedLookup(benchmark::State &state) {
    std::vector<Keyed> items;
    // 7919 shares no factor with 52 or 5000, so each number below the count comes up once, in
    // scattered order: for 52 it starts 0, 15, 30, 45, 8.
    for (int64_t i = 0; i < state.range(0); i++)
        items.push_back(Keyed{"Setting" + std::to_string(i * 7919 % state.range(0))});
    SortedPtrList<Keyed> list;
    // Pointers are taken only once the vector is full, as its growth would move the items.
    for (Keyed &item : items)
        list.addItem(&item);
    list.sort();
    int64_t n = 0;
    for (auto _ : state) {
        // The stored names start with a capital S, so a match depends on a comparison that ignores
        // case. Building the key is timed too.
        std::string key = "setting" + std::to_string(n++ % state.range(0));
        benchmark::DoNotOptimize(list.findItem(key.c_str()));
    }
}
BENCHMARK(sortedLookup)->Arg(52)->Arg(5000);

void stringPrintf(benchmark::State &state) {
    for (auto _ : state) {
        // Gives "TempoPercent 120% 0000BEEF".
        String text = StringPrintf("%s %i%% %08X", "TempoPercent", 120, 0xBEEFu);
        benchmark::DoNotOptimize(text.getValue());
    }
}
BENCHMARK(stringPrintf);

} // namespace

BENCHMARK_MAIN();
