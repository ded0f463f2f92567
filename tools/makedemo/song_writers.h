// The three song files made from a note list, each as the bytes of the whole file.
#pragma once

#include "tools/makedemo/note_list.h"

#include <cstdint>
#include <string>
#include <vector>

using FileBytes = std::vector<uint8_t>;

// Standard MIDI file, type 1: a tempo track and one piano track on MIDI channel 1, 480 ticks a beat.
FileBytes standardMidiFile(const NoteList &list);

// Pianocorder file: the notes encoded into frames by the player's own frame encoder at dataRate
// bit/s, with the encoder's default velocity range.
FileBytes pianocorderFile(const NoteList &list, uint16_t dataRate);

// Yamaha ESEQ file: one section of events at 384 ticks a beat, the title in the information block.
// Answers false (with the reason) when the title cannot be stored.
bool eseqFile(const NoteList &list, FileBytes &bytes, std::string &error);
