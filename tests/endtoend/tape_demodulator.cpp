#include "tests/endtoend/tape_demodulator.h"

#include <algorithm>
#include <cstdlib>

namespace tapecheck {

namespace {

struct HalfWave {
    double start; // boundaries in samples, halfway between the last and first samples of two waves
    double end;
    int peak;
    double length() const { return end - start; }
};

// Splits the samples into half waves at every change of sign; zero samples (the crossings, and
// values truncated to zero near them) belong to neither side.
std::vector<HalfWave> halfWaves(const std::vector<int16_t> &samples, double samplesPerBit, int &silentGaps) {
    std::vector<HalfWave> waves;
    HalfWave wave{0, 0, 0};
    int sign = 0;
    size_t last = 0;
    size_t zeroRun = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        int value = samples[i];
        if (value == 0) {
            zeroRun++;
            continue;
        }
        if (sign != 0 && zeroRun > samplesPerBit * 1.5)
            silentGaps++;
        zeroRun = 0;
        int valueSign = value > 0 ? 1 : -1;
        if (valueSign != sign) {
            double boundary =
                sign == 0 ? static_cast<double>(i) - 0.5 : (static_cast<double>(last) + i) / 2.0;
            if (sign != 0) {
                wave.end = boundary;
                waves.push_back(wave);
            }
            wave = {boundary, 0, 0};
            sign = valueSign;
        }
        last = i;
        wave.peak = std::max(wave.peak, std::abs(value));
    }
    if (sign != 0) {
        wave.end = static_cast<double>(last) + 0.5;
        waves.push_back(wave);
    }
    return waves;
}

bool lastsAbout(double length, double expected) {
    return length > expected * 0.6 && length < expected * 1.4;
}

} // namespace

DemodulatedSignal demodulate(const std::vector<int16_t> &samples, int sampleRate, double bitRate) {
    DemodulatedSignal result;
    const double samplesPerBit = sampleRate / bitRate;
    std::vector<HalfWave> waves = halfWaves(samples, samplesPerBit, result.silentGaps);
    if (waves.empty())
        return result;
    int loudest = 0;
    for (const HalfWave &wave : waves)
        loudest = std::max(loudest, wave.peak);
    // 0 bits are twice as loud as 1 bits: anything above three quarters of the loudest is a 0 bit.
    const int threshold = loudest * 3 / 4;

    for (size_t i = 0; i < waves.size(); i++) {
        const HalfWave &wave = waves[i];
        if (wave.peak > threshold) {
            if (!lastsAbout(wave.length(), samplesPerBit))
                result.badHalfWaves++;
            result.bits.push_back(0);
            result.zeroBitPeak = std::max(result.zeroBitPeak, wave.peak);
            continue;
        }
        // A 1 bit is two quiet half waves in a row.
        if (i + 1 >= waves.size() || waves[i + 1].peak > threshold) {
            result.badHalfWaves++;
            continue;
        }
        const HalfWave &second = waves[++i];
        if (!lastsAbout(wave.length(), samplesPerBit / 2) || !lastsAbout(second.length(), samplesPerBit / 2))
            result.badHalfWaves++;
        result.bits.push_back(1);
        result.oneBitPeak = std::max({result.oneBitPeak, wave.peak, second.peak});
    }
    double seconds = (waves.back().end - waves.front().start) / sampleRate;
    if (seconds > 0)
        result.bitsPerSecond = static_cast<double>(result.bits.size()) / seconds;
    return result;
}

FrameStream framesFromBits(const std::vector<uint8_t> &bits) {
    FrameStream stream;
    constexpr size_t FRAME_BITS = 128;
    constexpr size_t END_MARK_FIRST_BIT = 112; // byte 14 = 0x00, byte 15 = 0xFD
    static const uint8_t endMark[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1};
    size_t found = bits.size();
    for (size_t i = 0; i + 16 <= bits.size(); i++) {
        if (std::equal(endMark, endMark + 16, bits.begin() + static_cast<std::ptrdiff_t>(i))) {
            found = i;
            break;
        }
    }
    if (found == bits.size()) {
        stream.bitsAfterLastFrame = bits.size();
        return stream;
    }
    stream.synchronised = true;
    // The first whole frame: the one this end mark closes, or the next when its start is missing.
    size_t start = found >= END_MARK_FIRST_BIT ? found - END_MARK_FIRST_BIT : found + 16;
    start %= FRAME_BITS;
    stream.bitsBeforeFirstFrame = start;
    size_t at = start;
    for (; at + FRAME_BITS <= bits.size(); at += FRAME_BITS) {
        Frame frame{};
        for (size_t b = 0; b < FRAME_BITS; b++)
            if (bits[at + b])
                frame[b / 8] |= static_cast<uint8_t>(0x80 >> (b % 8));
        stream.frames.push_back(frame);
    }
    stream.bitsAfterLastFrame = bits.size() - at;
    return stream;
}

} // namespace tapecheck
