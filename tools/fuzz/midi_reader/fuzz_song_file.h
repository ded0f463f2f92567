// Hands a fuzz input to a reader that opens files: the bytes go to one scratch file in memory.
#pragma once

#include "klavex/playback/readers/song_event.h"
#include "tools/fuzz/support/scratch_files.h"

#include <cstdint>
#include <string>

inline const char *writeFuzzSongFile(const uint8_t *data, size_t size) {
    static const std::string path = fuzz::scratchPath("song");
    return fuzz::writeScratchFile(path, data, size) ? path.c_str() : nullptr;
}

// Reads every byte an event points to, so that a read past the image shows under AddressSanitizer.
inline uint32_t touchEvent(const SongEvent &event) {
    uint32_t sum = event.status + event.deltaTicks;
    for (uint16_t i = 0; i < event.length; ++i)
        sum += event.data[i];
    return sum;
}
