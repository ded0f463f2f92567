// What song information needs of a song file, read once: the accept test and the information
// that follows it for the same file share one reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SongSummary {
    bool frames = false; // a Pianocorder file; else an event song (MIDI, ESEQ)
    uint32_t frameCount = 0;
    uint16_t dataRate = 0;
    bool hasTitle = false; // event songs: the title the file holds, its length and its kind
    std::string title;
    uint32_t durationMs = 0;
    std::string typeName;
    uint16_t pianoChannels = 0; // event songs: the channels whose notes the piano plays (a mask)
};

// The accept test: true when the song at path can be played (as isPlayableSongFile answers). Its
// reading is kept, in this thread, for the summarizeSong of the same file that follows.
bool acceptSong(const char *path);

// The summary of the song at path, or nothing when it cannot be played. The reading of the
// accept test just before is taken when the file's identity, size, modification time and the
// HandleMIDIFiles setting are unchanged; else the file is read.
std::optional<SongSummary> summarizeSong(const char *path);
