// What a song reader delivers, event by event, for the reader tests to compare.
#pragma once

#include "klavex/playback/readers/song_reader.h"
#include "tests/klavex/playback/readers/song_bytes.h"

#include <cstdint>
#include <vector>

struct Delivered {
    int32_t kind;
    uint32_t deltaTicks;
    int32_t tempoMicros;
    uint8_t status;
    Bytes data;
    double ticksPerSecond;
};

// Every event up to the end, with the reader's result after the last one.
inline std::vector<Delivered> readAll(SongReader &reader, ReaderResult *last = nullptr) {
    std::vector<Delivered> events;
    SongEvent event;
    ReaderResult result;
    while ((result = reader.nextEvent(event)) == READER_OK)
        events.push_back({event.kind, event.deltaTicks, event.tempoMicros, event.status,
                          event.length ? Bytes(event.data, event.data + event.length) : Bytes{},
                          reader.ticksPerSecond()});
    if (last)
        *last = result;
    return events;
}
