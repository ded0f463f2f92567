// Adjustments the frame engine makes to an outgoing frame: the volume offset of frame songs and
// the transposition of the 80 key bits.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

// Adds the file's offset to the bass code (byte 0, keeping its pedal bits 7 and 6) and to the treble
// code (byte 8, keeping bits 7, 6 and 5), then the live volume offset: a negative offset scales the
// code by (offset + 32) / 32, a positive one is added. Each code is clamped to 0..31.
void applyFrameSongVolume(PianocorderFrame &frame, int bassVolumeOffset, int trebleVolumeOffset,
                          int volumeOffset);

// Shifts the 80 key bits (bytes 2..6 followed by bytes 9..13) by semitones toward higher notes
// (negative: toward lower notes); keys shifted past either end are lost.
void transposeKeys(PianocorderFrame &frame, int semitones);
