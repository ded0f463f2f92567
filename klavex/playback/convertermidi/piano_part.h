// Which MIDI channels of an event song the piano plays: the channels with a note while their program
// is a piano (every channel until it selects another program), or the run's chosen channels.
#pragma once

#include <cstdint>

class SongReader;
struct SoundingPrograms;

// The mask (bit 0 channel 1) of the channels that sound a note on the piano, reading the song from
// its start; forced, when not 0, stands for the program changes (runtime/piano_channels.h). Leaves
// the reader rewound.
uint16_t pianoPlayedChannels(SongReader &reader, uint16_t forced);
// The same mask from the programs in force at the song's notes.
uint16_t pianoPlayedChannels(const SoundingPrograms &sounding, uint16_t forced);

// The channels this run sends to the piano whatever their programs (the host's run setting
// "PianoChannels"), or 0.
uint16_t runPianoChannels();
