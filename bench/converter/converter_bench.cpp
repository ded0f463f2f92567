// One processData call of the playback converter, for each kind of song and output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "klavex/playback/converter/pianocorder_converter.h"
#include "klavex/playback/converter/tape_signal.h"
#include "klavex/settings/settings.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The playback core: only what the converter asks.
class BenchCore final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **, int) override {
        if (message == CoreCode::isValidToken || message == CoreCode::getVolume) {
            dispatchResult<int32_t>(result, 1);
            return 1;
        }
        if (message == CoreCode::getCurrentPlaystring) {
            dispatchResult<const char *>(result, "file:song");
            return 1;
        }
        return message == CoreCode::setVolume || message == CoreCode::userButton || message == CoreCode::seek;
    }
};

class BenchCoreFactory final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **, int) override {
        if (message != ServiceFactoryCode::getInterface)
            return 0;
        dispatchResult<Dispatchable *>(result, &core);
        return 1;
    }
    BenchCore core;
};

// Settings in memory (defaults unless set), the core, nothing else.
class BenchHost final : public HostApi {
  public:
    int dispatch(int message, void *result, void **arguments, int count) override {
        auto text = [&](int i) {
            const char *value = dispatchArgument<const char *>(arguments, count, i);
            return std::string(value != nullptr ? value : "");
        };
        switch (message) {
        case HostApiCode::storeSettingText:
            settings[text(0)] = text(1);
            return 1;
        case HostApiCode::readSettingText: {
            auto found = settings.find(text(0));
            std::string value = found != settings.end() ? found->second : text(3);
            char *buffer = dispatchArgument<char *>(arguments, count, 1);
            int32_t size = dispatchArgument<int32_t>(arguments, count, 2);
            int32_t length = 0;
            if (buffer != nullptr && size > 0) {
                length = static_cast<int32_t>(std::min(value.size(), static_cast<size_t>(size - 1)));
                std::memcpy(buffer, value.data(), static_cast<size_t>(length));
                buffer[length] = 0;
            }
            dispatchResult<int32_t>(result, length);
            return 1;
        }
        case HostApiCode::settingTextLength: {
            auto found = settings.find(text(0));
            dispatchResult<int32_t>(
                result, found != settings.end() ? static_cast<int32_t>(found->second.size()) : -1);
            return 1;
        }
        case HostApiCode::enumService:
            dispatchResult<Dispatchable *>(
                result,
                dispatchArgument<int32_t>(arguments, count, 0) == ServiceType::cadm ? &coreFactory : nullptr);
            return 1;
        case HostApiCode::claimService:
        case HostApiCode::releaseService:
            return 1;
        default:
            return 0;
        }
    }
    std::map<std::string, std::string> settings;
    BenchCoreFactory coreFactory;
};

class TrackInfo final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **, int) override {
        if (message == 100 || message == 300 || message == 220) {
            dispatchResult<const char *>(result, message == 100 ? path.c_str() : "");
            return 1;
        }
        return 0;
    }
    std::string path;
};

class NullChunks final : public Dispatchable {
  public:
    int dispatch(int message, void *, void **, int) override { return message == 10; }
};

std::string writeFile(const std::string &name, const Bytes &bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Ten thousand frames of changing chords.
std::string frameSong() {
    Bytes bytes(32, 0);
    std::memcpy(bytes.data(), "PIANOCORDER", 11);
    const uint32_t count = 10000;
    bytes[11] = count >> 24, bytes[12] = (count >> 16) & 0xFF, bytes[13] = (count >> 8) & 0xFF,
    bytes[14] = count & 0xFF;
    bytes[15] = 4500 >> 8, bytes[16] = 4500 & 0xFF, bytes[19] = 1, bytes[20] = 32, bytes[21] = 32;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t frame[16] = {0x4A, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0xFD};
        frame[2 + (i / 7) % 5] = static_cast<uint8_t>(0x91 >> (i % 3));
        frame[9 + (i / 5) % 5] = static_cast<uint8_t>(0x45 << (i % 2));
        bytes.insert(bytes.end(), frame, frame + 16);
    }
    return writeFile("converter_bench.pc", bytes);
}

// A dense one-track MIDI song: four-note chords every 60 ticks, with a lyric on each.
std::string eventSong(bool lyrics) {
    Bytes track;
    for (int chord = 0; chord < 2000; chord++) {
        int root = 40 + (chord * 5) % 36;
        if (lyrics) {
            track.insert(track.end(), {0x00, 0xFF, 0x05, 0x03, 'l', 'a', ' '});
        }
        for (int n = 0; n < 4; n++)
            track.insert(track.end(), {0x00, 0x90, static_cast<uint8_t>(root + 4 * n), 90});
        track.insert(track.end(), {0x3C, 0x80, static_cast<uint8_t>(root), 0});
        for (int n = 1; n < 4; n++)
            track.insert(track.end(), {0x00, 0x80, static_cast<uint8_t>(root + 4 * n), 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    uint32_t length = static_cast<uint32_t>(track.size());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    bytes.insert(bytes.end(), track.begin(), track.end());
    return writeFile(lyrics ? "converter_bench_lyrics.mid" : "converter_bench.mid", bytes);
}

void runSong(benchmark::State &state, const std::string &path, bool hardware, const char *superscanMode) {
    BenchHost host;
    api = &host;
    host.settings["MIDIOutDevName"] = "";
    host.settings["SuperscanMode"] = superscanMode;
    host.settings["UseHW"] = std::string(1, hardware ? '1' : '0');
    std::string device = (std::filesystem::temp_directory_path() / "converter_bench.device").string();
    std::ofstream(device, std::ios::trunc).close();
    ::setenv("STUDIO_PIANOCORDER_DEVICE", device.c_str(), 1);
    ::setenv("STUDIO_MIDI", "virtual", 1);
    liveTempoPercent = 100;
    TrackInfo info;
    info.path = path;
    NullChunks chunks;
    auto converter = std::make_unique<PianocorderConverter>();
    converter->midiHandling().setPause([](int) {});
    auto processData = [&] {
        return dispatchCall<int32_t>(converter.get(), 40, 0, static_cast<Dispatchable *>(&info),
                                     static_cast<Dispatchable *>(&chunks), static_cast<int32_t *>(nullptr));
    };
    processData(); // the open is not measured
    for (auto _ : state) {
        if (processData() == 0) {
            state.PauseTiming();
            converter = std::make_unique<PianocorderConverter>();
            converter->midiHandling().setPause([](int) {});
            std::ofstream(device, std::ios::trunc).close();
            processData();
            state.ResumeTiming();
        }
    }
    converter.reset();
    api = nullptr;
}

void BM_FrameSongTapeSignal(benchmark::State &state) {
    runSong(state, frameSong(), false, "0");
}
void BM_FrameSongTapeSignalComposedDisplay(benchmark::State &state) {
    runSong(state, frameSong(), false, "1");
}
void BM_FrameSongInterface(benchmark::State &state) {
    runSong(state, frameSong(), true, "0");
}
void BM_EventSongTapeSignal(benchmark::State &state) {
    runSong(state, eventSong(false), false, "1");
}
void BM_EventSongWithLyricsTapeSignal(benchmark::State &state) {
    runSong(state, eventSong(true), false, "1");
}

// The tape signal of one frame alone (1365 samples at 4500 bit/s).
void BM_TapeSignalOneFrame(benchmark::State &state) {
    TapeSignal signal;
    std::vector<int16_t> block(2 * 1366);
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.bytes[3] = 0x5A;
    for (auto _ : state) {
        signal.write(frame, block.data(), 1365, false);
        benchmark::DoNotOptimize(block.data());
    }
}

} // namespace

BENCHMARK(BM_TapeSignalOneFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSongTapeSignal)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSongTapeSignalComposedDisplay)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSongInterface)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EventSongTapeSignal)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EventSongWithLyricsTapeSignal)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
