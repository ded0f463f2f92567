// The host's cost per pulled block: a converter that hands out ready blocks, the real playback
// core and the null sink. Each iteration plays a song of many blocks; the time reported is the
// time per block.
#include "host/api/file_types.h"
#include "host/api/service_registry.h"
#include "host/cli/console.h"
#include "host/playback/playback_core.h"
#include "host/store/settings_store.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// With 1000 frames per block at 48000 Hz, this makes a song of about 417 seconds.
constexpr int BLOCKS_PER_SONG = 20000;

// Describes the format of the block by answering message 20. As in the other classes here,
// dispatch returns 1 for a message it handles and 0 for one it does not, while the answer itself
// goes through result.
class ReadyBlockInfo : public Dispatchable {
  public:
    virtual ~ReadyBlockInfo() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        if (message != 20)
            return 0;
        const char *name = dispatchArgument<const char *>(arguments, argumentCount, 0);
        // Only the first letter of the name is looked at: 's' gives 48000, 'b' gives 16 and
        // anything else gives 2. These values must agree with the layout of ReadyConverter's
        // block.
        dispatchResult<int32_t>(result, name[0] == 's' ? 48000 : name[0] == 'b' ? 16 : 2);
        return 1;
    }
};

// Hands out the same ready block of 1000 silent stereo frames until the song ends.
class ReadyConverter : public Dispatchable {
  public:
    virtual ~ReadyConverter() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        switch (message) {
        case 10:
        case 30:
            dispatchResult<int32_t>(result, 1);
            return 1;
        case 40: {
            // The song is over once the count is reached: the answer is 0 and no block is sent.
            // The count stays there until ReadyFactory resets it.
            if (delivered == BLOCKS_PER_SONG) {
                dispatchResult<int32_t>(result, 0);
                return 1;
            }
            delivered++;
            Dispatchable *chunks = dispatchArgument<Dispatchable *>(arguments, argumentCount, 1);
            // The casts fix the type of each argument sent. The size is sizeof block, 4000 bytes:
            // 1000 frames of two 16-bit samples.
            dispatchSend(chunks, 10, static_cast<const char *>("PCM"), static_cast<const void *>(block),
                         int32_t{sizeof block}, static_cast<Dispatchable *>(&info));
            dispatchResult<int32_t>(result, 1);
            return 1;
        }
        case 50:
            dispatchResult<int32_t>(result, -1);
            return 1;
        case 70:
            dispatchResult<Dispatchable *>(result, nullptr);
            return 1;
        case 100:
            return 1;
        default:
            return 0;
        }
    }
    // Public because ReadyFactory sets it back to 0 for each song.
    int delivered = 0;

  private:
    char block[4000] = {};
    ReadyBlockInfo info;
};

// Offers one converter, kept as a member and handed out again for every song.
class ReadyFactory : public Dispatchable {
  public:
    explicit ReadyFactory(host::ServiceRegistry &registry) : registry(registry) {}
    virtual ~ReadyFactory() = default;
    int dispatch(int message, void *result, void **, int) override {
        switch (message) {
        case ServiceFactoryCode::getServiceType:
            dispatchResult<int32_t>(result, ServiceType::conv);
            return 1;
        case ServiceFactoryCode::getInterface:
            // Without this reset the second iteration would get a converter that is already at its
            // end and would deliver no blocks.
            converter.delivered = 0;
            registry.lockInstance(this, &converter);
            dispatchResult<Dispatchable *>(result, &converter);
            return 1;
        case ServiceFactoryCode::releaseInterface:
            // Nothing is deleted, since the converter belongs to the factory.
            dispatchResult<int32_t>(result, 1);
            return 1;
        default:
            return 0;
        }
    }

  private:
    host::ServiceRegistry &registry;
    ReadyConverter converter;
};

void HostCostPerPulledBlock(benchmark::State &state) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char folder[] = "/tmp/host-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string song = std::string(folder) + "/song.ready";
    // An empty file is enough, because ReadyConverter never reads the song.
    std::fclose(std::fopen(song.c_str(), "w"));
    host::Console console(host::Verbosity::quiet);
    host::SettingsStore settings;
    host::ServiceRegistry services;
    host::Playlist playlist;
    host::FileTypes types;
    host::TextPool texts;
    ReadyFactory factory(services);
    services.registerFactory(&factory);
    host::PlaybackCore core({services, playlist, types, texts, settings, console, nullptr});
    playlist.add("file:" + song);
    host::ProgressBar progress(console, false);
    for (auto _ : state) {
        // Each iteration gets a new sink, made before the clock starts so that its creation is not
        // counted.
        auto sink = host::makeNullSink(false);
        auto start = std::chrono::steady_clock::now();
        host::PlaybackCore::Outcome outcome = core.play(*sink, progress);
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (outcome.played != 1)
            state.SkipWithError("the song was not played");
        // The whole play call is divided by the block count, so the work done once per song is
        // spread over the blocks too. For example, 0.1 s for a song is reported as 5 microseconds.
        state.SetIterationTime(elapsed / BLOCKS_PER_SONG);
    }
    // The file has to go first, as rmdir removes only an empty folder.
    std::remove(song.c_str());
    rmdir(folder);
}
// Each of the nine repetitions plays five songs, or 100000 blocks, and only the statistics over
// the repetitions are printed.
BENCHMARK(HostCostPerPulledBlock)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
