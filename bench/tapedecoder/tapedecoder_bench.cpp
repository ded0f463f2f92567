// Decoding speed and memory of the tape decoder. decodeRecording: `studio decode`'s own work on a
// 48 kHz 16-bit stereo WAV file (the signal with noise at 30 dB on the right channel, the left
// silent) of 1, 10 and 30 minutes, read from the file, decoded and written as a .pc song, in a
// child process whose peak resident memory is reported (target: under 64 MB at any length).
// decodeOneMinute: the decoder alone on a minute of samples in memory. The counter "realtime" is
// the recording's duration over the time taken; the target is at least 200.
#include "klavex/playback/converter/tape_signal.h"
#include "klavex/playback/tapedecoder/recording_decode.h"
#include "klavex/playback/tapedecoder/tape_decoder.h"
#include "tools/taperobustness/signal_impairments.h"
#include "tools/taperobustness/tape_signal_render.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double RATE = 48000;
constexpr double BIT_RATE = 4500;

PianocorderFrame randomFrame(std::mt19937 &random) {
    PianocorderFrame frame = PianocorderFrame::blank();
    for (int byte = 2; byte < 14; byte++)
        frame.bytes[byte] = static_cast<uint8_t>(random() & random());
    return frame;
}

// A recording of the given length, written frame by frame so that it is never held whole.
std::string recordingOf(int minutes) {
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("tapedecoder-bench-" + std::to_string(getpid()) + "-" + std::to_string(minutes) + ".wav"))
            .string();
    SF_INFO info{};
    info.samplerate = static_cast<int>(RATE);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return "";
    TapeSignal signal;
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 16384 / std::sqrt(2.0) / std::pow(10.0, 30 / 20.0));
    const double samplesPerFrame = RATE * PianocorderFrame::BIT_COUNT / BIT_RATE;
    std::vector<int16_t> block(static_cast<size_t>(2 * (samplesPerFrame + 2)));
    double carry = 0;
    const auto frames = static_cast<size_t>(minutes * 60 * BIT_RATE / PianocorderFrame::BIT_COUNT);
    for (size_t i = 0; i < frames; i++) {
        int n = static_cast<int>(samplesPerFrame + carry + 0.5);
        carry = samplesPerFrame + carry - n;
        signal.write(randomFrame(random), block.data(), n, false);
        for (int s = 0; s < n; s++) {
            double value = block[static_cast<size_t>(2 * s + 1)] + noise(random);
            block[static_cast<size_t>(2 * s + 1)] =
                static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
        }
        sf_writef_short(file, block.data(), n);
    }
    sf_close(file);
    return path;
}

void decodeRecordingFile(benchmark::State &state) {
    const int minutes = static_cast<int>(state.range(0));
    const std::string recording = recordingOf(minutes);
    if (recording.empty()) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    const std::string output = recording + ".pc";
    long peakKb = 0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            std::string text;
            SongToolsResult result = decodeRecording(recording, output, false, {}, text);
            _exit(result == SongToolsResult::ok ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the decoding failed");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    std::filesystem::remove(recording);
    std::filesystem::remove(output);
    state.counters["realtime"] = benchmark::Counter(minutes * 60.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
}

void decodeOneMinute(benchmark::State &state) {
    const size_t frameCount = static_cast<size_t>(60 * BIT_RATE / 128);
    std::mt19937 random(11);
    std::vector<PianocorderFrame> frames;
    for (size_t i = 0; i < frameCount; i++)
        frames.push_back(randomFrame(random));
    std::vector<float> signal = impairments::renderTapeSignal(frames, BIT_RATE, RATE);
    impairments::addNoise(signal, 30);
    std::vector<float> silent(signal.size(), 0.0f);
    const double seconds = static_cast<double>(signal.size()) / RATE;
    size_t decoded = 0;
    for (auto _ : state) {
        TapeDecoding decoding = TapeDecoder().decode({silent.data(), signal.data()}, signal.size(), RATE);
        decoded = decoding.songs.empty() ? 0 : decoding.songs[0].framesRead;
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["realtime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_read"] = static_cast<double>(decoded);
}

BENCHMARK(decodeRecordingFile)->Arg(1)->Arg(10)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOneMinute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
