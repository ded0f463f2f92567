// Reads Pianocorder songs back from a recorded tape signal, as the recording is read.
//
// The signal: a 1 bit is one full sine period at the bit rate, a 0 bit one half period at twice the
// amplitude, and the signal changes sign at every bit boundary; a frame is 128 bits and ends with
// the bytes 0x00 0xFD. The decoder picks the channel that carries the signal, cuts it into songs at
// stretches of silence and at long runs of blank frames, measures each song's bit rate at its
// start, follows the bit clock as it drifts (a phase locked loop on the sign changes at the bit
// boundaries), reads each bit from the two halves of its cell (same sign: 0, opposite signs: 1, so
// polarity, level and DC offset do not matter), and finds the frames by their closing bytes. A
// frame it cannot read clearly becomes a blank frame and is counted as lost; it never passes a
// guess off as a frame it read. What it holds does not grow with the recording, beyond the frames.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// Silence, or a run of blank frames, that separates two songs.
inline constexpr double SONG_GAP_SECONDS = 1.0;

class ChannelDecoder;

// A recording's decoder, given its samples a block at a time. Every channel is decoded until its
// first OPENING_SECONDS are in; from then on only the one that gave the most frames (the first
// to give any, when none had), so music on the other channel, even the louder, is left alone.
class TapeStream {
  public:
    static constexpr double OPENING_SECONDS = 10;

    TapeStream(size_t channelCount, double sampleRate);
    ~TapeStream();
    TapeStream(const TapeStream &) = delete;
    TapeStream &operator=(const TapeStream &) = delete;

    // frames samples of every channel; channel c's samples at channels[c][i * stride].
    void add(const float *const *channels, size_t stride, size_t frames);
    TapeDecoding finish();

  private:
    void choose(bool last);

    double sampleRate;
    size_t seen = 0;
    std::vector<std::unique_ptr<ChannelDecoder>> decoders; // null once left alone
};

class TapeDecoder {
  public:
    // Answers whether to go on.
    using Progress = std::function<bool(int percent)>;

    // channels: the recording's channels, each of length samples at sampleRate, at any scale.
    TapeDecoding decode(const std::vector<const float *> &channels, size_t length, double sampleRate,
                        const Progress &progress = {}) const;
};
