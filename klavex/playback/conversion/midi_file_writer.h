// Writes a format 0 Standard MIDI file from short messages at given times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedMidiMessage {
    uint32_t tick = 0;   // at MIDI_FILE_TICKS_PER_SECOND
    uint32_t packed = 0; // status in bits 0..7, data bytes in bits 8..15 and 16..23
};

// The file's time base: 1000 ticks a quarter note at 120 beats a minute.
inline constexpr uint32_t MIDI_FILE_TICKS_PER_SECOND = 2000;

// Messages must be in time order. False with the reason in error.
bool writeMidiFile(const std::string &path, const std::vector<TimedMidiMessage> &messages,
                   std::string &error);
