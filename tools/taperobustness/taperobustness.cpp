// Prints the tape decoder's frame error rate for a song's tape signal under each kind of damage, as
// a Markdown table. Usage: taperobustness [SONG.pc] (default: the demo song).
#include "klavex/playback/conversion/frame_song.h"
#include "klavex/playback/tapedecoder/tape_decoder.h"
#include "tools/taperobustness/signal_impairments.h"
#include "tools/taperobustness/tape_signal_render.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

namespace {

// Rendering, damage and decoding share this sample rate. A condition that passes through another
// rate must come back to it, because decode() is told RATE for every signal.
constexpr double RATE = 48000;

// One table row. apply takes the clean signal as const and returns a new one, so damage never
// builds up from row to row.
struct Condition {
    const char *name;
    std::function<std::vector<float>(const std::vector<float> &)> apply;
};

std::vector<float> atSpeed(const std::vector<float> &signal, double speed) {
    // The speed function ignores its time argument, which keeps the speed constant throughout.
    return impairments::resample(signal, RATE, RATE, [speed](double) { return speed; });
}

} // namespace

int main(int argc, char **argv) {
    std::string path = argc > 1 ? argv[1] : STUDIO_EXAMPLES_DIR "/minuet.pc";
    FrameSong song;
    std::string error;
    if (!readPianocorderFile(path, song, error)) {
        std::fprintf(stderr, "taperobustness: %s\n", error.c_str());
        return 1;
    }
    // Blank frames before and after, as the player sends them.
    std::vector<PianocorderFrame> frames(10, PianocorderFrame::blank());
    // The blanks stay in frames, so they are part of the truth that compareFrames gets as well as
    // of the rendered signal.
    frames.insert(frames.end(), song.frames.begin(), song.frames.end());
    frames.insert(frames.end(), 10, PianocorderFrame::blank());
    // A dataRate of 0 falls back to 4500 bit/s.
    const double bitRate = song.dataRate != 0 ? song.dataRate : 4500;
    std::vector<float> clean = impairments::renderTapeSignal(frames, bitRate, RATE);
    auto noisy = [](double snr) {
        // snr is captured by value because the returned function runs long after noisy() has
        // returned. The signal is copied since addNoise works in place.
        return [snr](const std::vector<float> &signal) {
            std::vector<float> out = signal;
            impairments::addNoise(out, snr);
            return out;
        };
    };
    const Condition conditions[] = {
        {"clean", [](const std::vector<float> &s) { return s; }},
        {"white noise, 30 dB SNR", noisy(30)},
        {"white noise, 20 dB SNR", noisy(20)},
        {"white noise, 15 dB SNR", noisy(15)},
        {"white noise, 10 dB SNR", noisy(10)},
        {"speed +2 %", [](const std::vector<float> &s) { return atSpeed(s, 1.02); }},
        {"speed -2 %", [](const std::vector<float> &s) { return atSpeed(s, 0.98); }},
        {"speed +5 %", [](const std::vector<float> &s) { return atSpeed(s, 1.05); }},
        {"speed -5 %", [](const std::vector<float> &s) { return atSpeed(s, 0.95); }},
        {"wow +-1 % at 0.5 Hz",
         [](const std::vector<float> &s) {
             // The speed swings between 0.99 and 1.01 over a two-second cycle: at t = 0.5 the sine
             // is 1, giving 1.01, and at t = 1.5 it is -1, giving 0.99.
             return impairments::resample(
                 s, RATE, RATE, [](double t) { return 1 + 0.01 * std::sin(2 * std::numbers::pi * 0.5 * t); });
         }},
        {"resampled 48 -> 44.1 -> 48 kHz",
         [](const std::vector<float> &s) {
             return impairments::resample(impairments::resample(s, RATE, 44100), 44100, RATE);
         }},
        {"low-pass 6 kHz", [](const std::vector<float> &s) { return impairments::lowPass(s, 6000, RATE); }},
        {"dropout 50 ms",
         [](const std::vector<float> &s) {
             std::vector<float> out = s;
             // The position is half the signal's length in seconds: 480000 samples last 10 s,
             // which gives 5 s.
             impairments::dropout(out, RATE, static_cast<double>(s.size()) / RATE / 2, 0.05);
             return out;
         }},
    };
    std::printf(
        "| condition | frames | wrong or lost | of them lost (blank) | frame error rate | measured rate, "
        "lowest to highest (bit/s) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Condition &condition : conditions) {
        std::vector<float> signal = condition.apply(clean);
        const float *channel = signal.data();
        // A new decoder for each row carries no state over from the previous condition. The braces
        // make a list of one channel.
        TapeDecoding decoding = TapeDecoder().decode({channel}, signal.size(), RATE);
        std::vector<PianocorderFrame> decoded;
        double rate = 0, lowest = 0, highest = 0;
        size_t lost = 0;
        // The decoder may split the signal into several songs, so their frames are joined in order
        // before comparison. If it finds none, decoded stays empty and the rates print as 0.
        for (const DecodedTapeSong &decodedSong : decoding.songs) {
            decoded.insert(decoded.end(), decodedSong.frames.begin(), decodedSong.frames.end());
            rate = decodedSong.meanRate;
            lowest = decodedSong.lowestRate;
            highest = decodedSong.highestRate;
            lost += decodedSong.framesLost;
        }
        impairments::FrameComparison comparison = impairments::compareFrames(frames, decoded);
        // errorRate() is a fraction: 5 wrong of 1000 is 0.005, printed as 0.50 %.
        std::printf("| %s | %zu | %zu | %zu | %.2f %% | %.0f, %.0f to %.0f |\n", condition.name,
                    comparison.total, comparison.wrong, lost, 100 * comparison.errorRate(), rate, lowest,
                    highest);
    }
    // High error rates do not change the exit status; only an unreadable song gives 1.
    return 0;
}
