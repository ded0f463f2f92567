// Writes a format 0 Standard MIDI file from short messages at given times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TimedMidiMessage {
    uint64_t tick = 0;   // at MIDI_FILE_TICKS_PER_SECOND
    uint32_t packed = 0; // status in bits 0..7, data bytes in bits 8..15 and 16..23
};

// The file's time base: 1000 ticks a quarter note at 120 beats a minute.
inline constexpr uint32_t MIDI_FILE_TICKS_PER_SECOND = 2000;

// The shortest a written message can be: a one-byte delta, the status and one data byte.
inline constexpr size_t SHORTEST_WRITTEN_MESSAGE_BYTES = 3;

// True, with the reason in error, when a MIDI file of bytes is more than the player loads.
bool tooLargeToLoad(size_t bytes, std::string &error);

// Messages must be in time order. A pause longer than an hour is cut into deltas of at most an hour
// (the tempo restated at each cut), so that every delta fits the four bytes the format allows and
// the player reads the file at any tempo. A file larger than the player loads is not written. False
// with the reason in error.
bool writeMidiFile(const std::string &path, const std::vector<TimedMidiMessage> &messages,
                   std::string &error);
