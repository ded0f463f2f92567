// Reads Pianocorder frames back out of a recorded tape signal.
//
// Written from the signal's description alone: a 1 bit is one full sine period at the bit rate
// (amplitude 8192), a 0 bit one half period (amplitude 16384); the signal changes sign at every
// half wave; a frame is 128 bits, most significant bit of byte 0 first, and ends with the bytes
// 0x00 0xFD. The level may be scaled as a whole (the player's output volume), so half waves are told
// apart by their size relative to the loudest one, and each must last as long as its bit says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tapecheck {

using Frame = std::array<uint8_t, 16>;

struct DemodulatedSignal {
    std::vector<uint8_t> bits; // 0 or 1, in the order they were sent
    int badHalfWaves = 0;      // half waves whose length fits neither bit, or a lone short one
    int silentGaps = 0;        // stretches of silence longer than a bit inside the signal
    int zeroBitPeak = 0;       // largest |sample| of a 0 bit's half wave
    int oneBitPeak = 0;        // largest |sample| of a 1 bit's half waves
    double bitsPerSecond = 0;  // bits decoded over the signal's duration
};

// samples: one channel; bitRate: the nominal rate, used only to check half-wave lengths.
DemodulatedSignal demodulate(const std::vector<int16_t> &samples, int sampleRate, double bitRate);

struct FrameStream {
    std::vector<Frame> frames;
    size_t bitsBeforeFirstFrame = 0; // bits before the first whole frame (0 when aligned)
    size_t bitsAfterLastFrame = 0;   // trailing bits that make no whole frame
    bool synchronised = false;       // a frame end (0x00 0xFD) was found
};

// Finds the first frame end in the bits and cuts the stream into frames around it.
FrameStream framesFromBits(const std::vector<uint8_t> &bits);

} // namespace tapecheck
