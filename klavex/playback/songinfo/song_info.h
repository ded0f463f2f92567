// Song identification: what the host learns about a song file before and while it plays.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/host_codes.h"

// Tells the track info the length, title, format and other fields of its song. A Pianocorder file
// takes its texts from its companion text file; MIDI and ESEQ songs from the file itself.
// 1 when the information was given, 0 when the song could not be read or, for a Pianocorder
// file, has no companion text (the length is set all the same).
int getInfos(Dispatchable *trackInfo);
