// The song event model produced by every SongReader.
#pragma once

#include <cstdint>

// Result codes shared by all SongReader operations.
enum ReaderResult : int32_t {
    READER_OK = 0,            // an event was delivered, the file is open, the reader is rewound
    READER_END = 1,           // end of song (nextEvent only)
    READER_CANNOT_OPEN = 2,   // the file cannot be opened
    READER_WRONG_FORMAT = 3,  // the file is not of this reader's format
    READER_DAMAGED = 4,       // the file is damaged
    READER_UNSUPPORTED = 5,   // unsupported file type (Standard MIDI file type 2 or higher)
    READER_OUT_OF_MEMORY = 6, // out of memory (also: a file too large to be a song)
    READER_CANNOT_READ = 7,   // the file cannot be read
};

enum SongEventKind : int32_t {
    SONG_EVENT_CHANNEL = 0, // any short message
    SONG_EVENT_SYSEX = 1,   // system exclusive
    SONG_EVENT_META = 2,    // meta event
};

// Meta event types the readers and their callers act on.
enum SongMetaType : uint8_t {
    META_TEXT = 0x01,
    META_TRACK_NAME = 0x03,
    META_LYRIC = 0x05,
    META_END_OF_TRACK = 0x2F,
    META_SET_TEMPO = 0x51,
};

// One event as delivered by SongReader::nextEvent, filled into a record owned by the caller.
struct SongEvent {
    int32_t kind;        // SongEventKind
    uint32_t deltaTicks; // ticks since the previously delivered event, muted events' deltas included
    int32_t tempoMicros; // microseconds per beat in force before this event was read
    uint8_t status;      // channel status byte, 0xF0/0xF7 for system exclusive, or the meta type
    const uint8_t *data; // data bytes (channel), bytes after the length (sysex), payload (meta)
    uint16_t length;     // number of bytes at data
};
