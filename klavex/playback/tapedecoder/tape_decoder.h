// Reads Pianocorder songs back from a recorded tape signal.
//
// The signal: a 1 bit is one full sine period at the bit rate, a 0 bit one half period at twice the
// amplitude, and the signal changes sign at every bit boundary; a frame is 128 bits and ends with
// the bytes 0x00 0xFD. The decoder picks the channel that carries the signal, cuts it into songs at
// stretches of silence, measures each song's bit rate, follows the bit clock as it drifts (a phase
// locked loop on the sign changes at the bit boundaries), reads each bit from the two halves of its
// cell (same sign: 0, opposite signs: 1, so polarity, level and DC offset do not matter), and finds
// the frames by their closing bytes. A frame it cannot read clearly becomes a blank frame and is
// counted as lost; it never passes a guess off as a frame it read.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"
#include "klavex/playback/tapedecoder/signal_conditioning.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A stretch of lost frames: where it starts in the song and where in the recording.
struct TapeLoss {
    size_t firstFrame = 0;
    size_t frameCount = 0;
    double seconds = 0;
};

struct DecodedTapeSong {
    std::vector<PianocorderFrame> frames; // lost frames are blank frames
    size_t framesRead = 0;                // read with every bit clear
    size_t framesRepaired = 0;            // closing bytes damaged, every data bit clear
    size_t framesLost = 0;                // written as blank frames
    std::vector<TapeLoss> losses;
    double meanRate = 0;   // bit/s on the recording, over the whole song
    double lowestRate = 0; // lowest and highest rate over stretches of 16 frames
    double highestRate = 0;
    double startSeconds = 0; // where the song lies in the recording
    double endSeconds = 0;
};

struct TapeDecoding {
    std::vector<DecodedTapeSong> songs;
    int channel = -1; // the channel that carries the signal, -1 when there was none
};

class TapeDecoder {
  public:
    // Silence that separates two songs.
    static constexpr double SONG_GAP_SECONDS = 1.0;

    using Progress = std::function<void(int percent)>;

    // channels: the recording's channels, each of length samples at sampleRate, at any scale.
    TapeDecoding decode(const std::vector<const float *> &channels, size_t length, double sampleRate,
                        const Progress &progress = {}) const;

    // The channel that carries the signal, already picked (a long recording need not be held whole
    // in every channel); it is changed in place. The decoding names channel 0.
    TapeDecoding decodeChannel(std::vector<float> &samples, double sampleRate,
                               const Progress &progress = {}) const;

    // The channel that carries the signal: the one whose opening (its first OPENING_SECONDS) gives
    // the most frames; when none gives any, the loudest around its mean (levels, over the whole
    // recording); -1 when every channel is silent. Music on the other channel may be the louder.
    static constexpr double OPENING_SECONDS = 10;
    int signalChannel(const std::vector<std::vector<float>> &openings, const std::vector<LevelMeter> &levels,
                      double sampleRate) const;
};
