// One processData call of the playback converter, for each kind of song and output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "klavex/playback/converter/pianocorder_converter.h"
#include "klavex/playback/converter/tape_signal.h"
#include "klavex/settings/settings.h"
#include "runtime/dispatchcall.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_playback.h"
#include "tests/support/song_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

using support::Bytes;

// The path depends on the name alone, so every repetition of a benchmark writes to the same file
// in the temporary folder.
std::string writeFile(const std::string &name, const Bytes &bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    support::writeBytes(path, bytes.data(), bytes.size());
    return path;
}

// Ten thousand frames of changing chords.
std::string frameSong() {
    const uint32_t count = 10000;
    Bytes frames;
    for (uint32_t i = 0; i < count; i++) {
        // Bytes 0, 8 and 15 are the same in every frame; the two lines below change one byte in 2
        // to 6 and one in 9 to 13.
        uint8_t frame[16] = {0x4A, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0xFD};
        // The place moves on every 7 frames and the bits change every frame. For i = 8 this sets
        // frame[3] to 0x91 >> 2 = 0x24, and the next line sets frame[10] to 0x45. Both cycles
        // together repeat after 1050 frames.
        frame[2 + (i / 7) % 5] = static_cast<uint8_t>(0x91 >> (i % 3));
        frame[9 + (i / 5) % 5] = static_cast<uint8_t>(0x45 << (i % 2));
        frames.insert(frames.end(), frame, frame + 16);
    }
    return writeFile("converter_bench.pc", support::pianocorderFile(frames, count));
}

// A dense one-track MIDI song: four-note chords every 60 ticks, with a lyric on each.
std::string eventSong(bool lyrics) {
    Bytes track;
    for (int chord = 0; chord < 2000; chord++) {
        // Roots run from 40 to 75, and since 5 and 36 share no factor all 36 come up before one
        // repeats. The highest note is 75 + 12 = 87, well inside MIDI's limit of 127.
        int root = 40 + (chord * 5) % 36;
        if (lyrics) {
            // Delta time 0, then a lyric meta event (FF 05) of three bytes. The length byte must
            // be changed along with the text.
            track.insert(track.end(), {0x00, 0xFF, 0x05, 0x03, 'l', 'a', ' '});
        }
        for (int n = 0; n < 4; n++)
            track.insert(track.end(), {0x00, 0x90, static_cast<uint8_t>(root + 4 * n), 90});
        // Only this first release carries a delta time, 0x3C = 60 ticks. The other three follow at
        // delta 0, so the whole chord ends together and the next one starts on the same tick.
        track.insert(track.end(), {0x3C, 0x80, static_cast<uint8_t>(root), 0});
        for (int n = 1; n < 4; n++)
            track.insert(track.end(), {0x00, 0x80, static_cast<uint8_t>(root + 4 * n), 0});
    }
    return writeFile(lyrics ? "converter_bench_lyrics.mid" : "converter_bench.mid", support::midiSong(track));
}

// Plays the song through a real converter against a fake host, one processData call per iteration.
// The benchmark library picks the number of iterations, so a song may end and be started again
// several times within one run.
void runSong(benchmark::State &state, const std::string &path, bool hardware, const char *superscanMode) {
    support::FakeHost host;
    host.offerCore();
    host.core.everyTokenValid = true;
    host.core.playstring = "file:song";
    host.install();
    host.settings["MIDIOutDevName"] = "";
    host.settings["SuperscanMode"] = superscanMode;
    host.settings["UseHW"] = std::string(1, hardware ? '1' : '0');
    std::string device = (std::filesystem::temp_directory_path() / "converter_bench.device").string();
    // Creates the device file, or empties the one left by an earlier run.
    std::ofstream(device, std::ios::trunc).close();
    ::setenv("STUDIO_PIANOCORDER_DEVICE", device.c_str(), 1);
    ::setenv("STUDIO_MIDI", "virtual", 1);
    // This is a global, so it is set here instead of relying on the value an earlier run left.
    liveTempoPercent = 100;
    support::FakeTrackInfo info;
    info.path = path;
    info.title = "";
    support::RecordingChunks chunks;
    chunks.keepBlocks = false;
    auto converter = std::make_unique<PianocorderConverter>();
    // The pause callback returns at once, so no waiting through it enters the timings. It is set
    // on this converter's own MIDI handling, which is why each replacement converter needs it
    // again.
    converter->midiHandling().setPause([](int) {});
    // Captures converter by reference, so after a restart the same lambda calls the new object.
    auto processData = [&] {
        // The host's and the core's records would grow without end.
        host.calls.clear();
        host.core.received.clear();
        return dispatchCall<int32_t>(converter.get(), ConverterCode::processData, 0,
                                     static_cast<Dispatchable *>(&info), static_cast<Dispatchable *>(&chunks),
                                     static_cast<int32_t *>(nullptr));
    };
    processData(); // the open is not measured
    for (auto _ : state) {
        // A result of 0 is taken as the end of the song. That last call is timed, but building the
        // next converter and its opening call happen while the timer is paused.
        if (processData() == 0) {
            state.PauseTiming();
            converter = std::make_unique<PianocorderConverter>();
            converter->midiHandling().setPause([](int) {});
            std::ofstream(device, std::ios::trunc).close();
            processData();
            state.ResumeTiming();
        }
    }
    // The converter is destroyed while api is still set and the local host still exists; only then
    // is the global cleared, before the host goes out of scope.
    converter.reset();
    api = nullptr;
}

void BM_FrameSongTapeSignal(benchmark::State &state) {
    runSong(state, frameSong(), false, "0");
}
// Differs from the benchmark above only in SuperscanMode, so the two results can be compared
// directly.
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
    // Holds two values per sample for 1366 samples. At 48000 samples a second, a frame of 128 bits
    // lasts 128 * 48000 / 4500 = 1365.33 samples, so a whole-sample count is either 1365 or 1366.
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
