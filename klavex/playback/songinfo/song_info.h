// Song identification: what the host learns about a song file before and while it plays.
#pragma once

#include "runtime/dispatchable.h"

// Messages of the host's track-info object that song identification sends.
namespace TrackInfoMessage {
enum : int {
    getPlaystring = 100, // -> text
    setNamedText = 205,  // name, text, 256, 0, 0
    declareNumber = 215, // name, 100, 0, 0, 0
    setTitle = 310,      // text
    setFormatName = 350, // text
    setLengthMs = 390,   // integer milliseconds
};
} // namespace TrackInfoMessage

// Tells the track info the length, title, format and other fields of its song. A Pianocorder file
// takes its texts from its companion text file; MIDI and ESEQ songs from the file itself.
// 1 when the information was given, 0 when the song could not be read or, for a Pianocorder
// file, has no companion text (the length is set all the same).
int getInfos(Dispatchable *trackInfo);
