// Standard MIDI files of a piano with a band (bass, strings, drums), made for the synthesizer
// checks. Every event falls on a frame boundary of the 4500 bit/s Pianocorder stream, so each one
// sounds at a known sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bandsong {

inline constexpr int BEAT_MS = 256; // every event falls on a multiple of 9 frames at 4500 bit/s

struct Options {
    int seconds = 8;
    bool withPiano = true; // channel 1 (the piano); without it the rest of the song is unchanged
    bool dense = false;    // many loud notes at once on every band channel
};

// The song as a format-0 file.
std::vector<uint8_t> write(const Options &options);

// Writes write(options) to path; false when the file cannot be written.
bool save(const std::string &path, const Options &options);

} // namespace bandsong
