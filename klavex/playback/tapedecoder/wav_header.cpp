/*
 * Finds the length a WAV file declares by walking its chunk headers, without reading any samples.
 * The walk keeps the frame size from the fmt chunk and divides the data chunk's size by it, so a
 * length comes out only when fmt precedes data.
 */
#include "klavex/playback/tapedecoder/wav_header.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Builds the number from its last byte down, so 44 AC 00 00 gives 0xAC44 = 44100 whatever the
// host's byte order.
uint32_t little(const unsigned char *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

long long declaredWavFrames(const std::string &path) {
    struct stat status {};
    // Opening a FIFO would block until a writer appears, so other file types are turned away
    // first.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1;
    unsigned char riff[12];
    long long frames = -1;
    uint32_t blockAlign = 0;
    if (std::fread(riff, 1, 12, file) == 12 && std::memcmp(riff, "RIFF", 4) == 0 &&
        std::memcmp(riff + 8, "WAVE", 4) == 0) {
        // The chunks up to the data chunk; a chunk of odd size is padded to an even one.
        unsigned char chunk[8];
        for (int chunks = 0; chunks < 64 && std::fread(chunk, 1, 8, file) == 8; chunks++) {
            uint32_t size = little(chunk + 4, 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
                unsigned char format[16];
                if (std::fread(format, 1, 16, file) != 16)
                    break;
                blockAlign = little(format + 12, 2);
                // 16 bytes are already read: a size of 18 leaves 2 to skip.
                if (std::fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0)
                    break;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (blockAlign > 0 && size != 0 && size != 0xFFFFFFFFu)
                    frames = size / blockAlign;
                break;
            } else if (std::fseek(file, static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) {
                break;
            }
        }
    }
    std::fclose(file);
    return frames;
}
