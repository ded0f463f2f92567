// Loads Pianocorder song files whole into memory.
#include "klavex/playback/readers/pianocorder_file.h"

#include "klavex/playback/readers/song_file.h"
#include "klavex/playback/readers/song_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char PIANOCORDER_TAG[] = "PIANOCORDER";
// Leaves out the literal's terminating null, since the file has none: the byte at offset 11
// already starts the frame count.
constexpr uint32_t TAG_LENGTH = 11;

// Widens each byte before shifting, so a top byte of 0x80 or more never shifts into a sign bit.
uint32_t bigEndian32(const uint8_t *bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

} // namespace

const char *pianocorderRollTypeName(uint8_t rollType) {
    static const char *const names[] = {"unknown",
                                        "reproducing roll",
                                        "non-reproducing roll",
                                        "Marantz MERP",
                                        "manually-edited data",
                                        "stock Pianocorder record option",
                                        "Electric Orchestra MC-1/MC-2",
                                        "AMI Nickelodeon",
                                        "Japanese",
                                        "unknown"};
    // Codes of 10 and up fall outside the table. The result is a static string, so callers must
    // not free it.
    return rollType < sizeof names / sizeof names[0] ? names[rollType] : "unknown";
}

PianocorderFile *loadPianocorderFile(const char *path) {
    SongFile file(path);
    if (!file.isOpen())
        return nullptr;
    uint8_t header[PIANOCORDER_HEADER_SIZE];
    if (!file.read(header, sizeof header) || std::memcmp(header, PIANOCORDER_TAG, TAG_LENGTH) != 0)
        return nullptr;
    uint32_t size = file.size();
    // The lower bound keeps the frame size subtraction below from wrapping around.
    if (size < PIANOCORDER_HEADER_SIZE || size > MAX_SONG_FILE_BYTES)
        return nullptr;

    auto *record = new (std::nothrow) PianocorderFile{};
    if (!record)
        return nullptr;
    record->frameCount = bigEndian32(header + 11);
    // Big-endian as well: bytes 0x11 0x94 give 0x1194, or 4500.
    record->dataRate = static_cast<uint16_t>((header[15] << 8) | header[16]);
    record->rollType = header[19];
    // The stored byte is biased by 32, so 32 means no offset and 30 gives -2.
    record->trebleVolumeOffset = int32_t(header[20]) - 32;
    record->bassVolumeOffset = int32_t(header[21]) - 32;

    size_t pathLength = std::strlen(path);
    record->path = static_cast<char *>(std::malloc(pathLength + 1));
    uint32_t frameBytes = size - PIANOCORDER_HEADER_SIZE;
    // One byte more than needed so that an empty frame block is still a valid allocation.
    record->frames = static_cast<uint8_t *>(std::malloc(size_t(frameBytes) + 1));
    // Either allocation may be null here; the release copes because free ignores null.
    if (!record->path || !record->frames || !file.read(record->frames, frameBytes)) {
        releasePianocorderFile(record);
        return nullptr;
    }
    std::memcpy(record->path, path, pathLength + 1);
    // Division drops a partial last frame: a 100-byte file has 68 frame bytes, giving 4 frames and
    // 4 unused bytes.
    record->framesLoaded = frameBytes / PianocorderFrame::SIZE;
    return record;
}

void releasePianocorderFile(PianocorderFile *file) {
    if (!file)
        return;
    // The buffers came from malloc and the record from new, so each needs its matching release,
    // with the record last.
    std::free(file->frames);
    std::free(file->path);
    delete file;
}
