// Hands a fuzz input to a reader that opens files: the bytes go to one scratch file per process.
#pragma once

#include "klavex/playback/readers/song_event.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline const char *writeFuzzSongFile(const uint8_t *data, size_t size) {
    // Removed again when the fuzzer exits.
    static const struct ScratchPath {
        std::string path = "/tmp/fuzz-song-" + std::to_string(getpid());
        ~ScratchPath() { std::remove(path.c_str()); }
    } scratch;
    const std::string &path = scratch.path;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return nullptr;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path.c_str();
}

// Reads every byte an event points to, so that a read past the image shows under AddressSanitizer.
inline uint32_t touchEvent(const SongEvent &event) {
    uint32_t sum = event.status + event.deltaTicks;
    for (uint16_t i = 0; i < event.length; ++i)
        sum += event.data[i];
    return sum;
}
