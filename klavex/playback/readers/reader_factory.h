// Opening songs: the reader factory and the playability test.
#pragma once

#include "klavex/playback/readers/song_reader.h"

#include <memory>

// Tries the Standard MIDI file reader when handleMidiFiles is set, then the ESEQ reader.
// Returns an open reader or null.
std::unique_ptr<SongReader> openSongReader(const char *path, bool handleMidiFiles);

// True for a Pianocorder file or a file that openSongReader accepts; false for a null path.
bool isPlayableSongFile(const char *path, bool handleMidiFiles);

// The same, with Standard MIDI files taken only while the setting HandleMIDIFiles is on.
std::unique_ptr<SongReader> openSongReader(const char *path);
bool isPlayableSongFile(const char *path);
