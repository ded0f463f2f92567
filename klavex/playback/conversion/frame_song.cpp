/*
 * Moves a FrameSong between memory and a .pc file, which is a 32-byte header followed by the
 * frames back to back. Writing builds the whole file in one buffer; reading copies out of the
 * object the player's loader returns. Reading accepts a song with fewer frames than its header
 * counts, so a caller that wants such a file refused must ask pianocorderFileDamage first.
 */
#include "klavex/playback/conversion/frame_song.h"

#include "klavex/playback/conversion/file_output.h"
#include "klavex/playback/readers/pianocorder_file.h"
#include "klavex/playback/readers/song_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr char TAG[] = "PIANOCORDER";
constexpr size_t HEADER_SIZE = 32;
constexpr int OFFSET_BIAS = 32;

void putBigEndian(uint8_t *target, uint32_t value, int size) {
    for (int i = 0; i < size; i++)
        target[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Stores a signed offset as an unsigned byte: 0 becomes 32, -5 becomes 27, and anything below -32
// is held at 0 or above 223 at 255.
uint8_t offsetByte(int32_t offset) {
    return static_cast<uint8_t>(std::clamp(offset, -OFFSET_BIAS, 255 - OFFSET_BIAS) + OFFSET_BIAS);
}

} // namespace

bool writePianocorderFile(const std::string &path, const FrameSong &song, std::string &error) {
    uint8_t header[HEADER_SIZE] = {};
    // The tag goes in without its terminating zero, so its 11 characters end just where the frame
    // count begins.
    std::memcpy(header, TAG, sizeof TAG - 1);
    putBigEndian(header + 11, static_cast<uint32_t>(song.frames.size()), 4);
    putBigEndian(header + 15, static_cast<uint32_t>(std::clamp(song.dataRate, 0, 0xFFFF)), 2);
    header[19] = song.rollType;
    header[20] = offsetByte(song.trebleVolumeOffset);
    header[21] = offsetByte(song.bassVolumeOffset);
    std::vector<uint8_t> bytes;
    bytes.reserve(HEADER_SIZE + song.frames.size() * PianocorderFrame::SIZE);
    bytes.assign(header, header + HEADER_SIZE);
    for (const PianocorderFrame &frame : song.frames)
        bytes.insert(bytes.end(), frame.bytes, frame.bytes + PianocorderFrame::SIZE);
    return writeFileBytes(path, bytes, error);
}

bool readPianocorderFile(const std::string &path, FrameSong &song, std::string &error) {
    PianocorderFile *file = loadPianocorderFile(path.c_str());
    if (file == nullptr) {
        error = path + " is no Pianocorder song";
        return false;
    }
    // The header may count more frames than were loaded; the smaller number keeps the index within
    // both.
    uint32_t count = std::min(file->frameCount, file->framesLoaded);
    song.frames.resize(count);
    for (uint32_t i = 0; i < count; i++)
        song.frames[i] = file->frame(i);
    song.dataRate = file->dataRate;
    song.rollType = file->rollType;
    song.bassVolumeOffset = file->bassVolumeOffset;
    song.trebleVolumeOffset = file->trebleVolumeOffset;
    // Released only now, since the frames and header values above are read from it.
    releasePianocorderFile(file);
    return true;
}

std::string pianocorderFileDamage(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    uint8_t header[HEADER_SIZE] = {};
    file.read(reinterpret_cast<char *>(header), HEADER_SIZE);
    const auto got = static_cast<size_t>(file.gcount());
    // A file that cannot be opened also ends here with no bytes read, so an empty answer does not
    // prove the file readable.
    if (got < sizeof TAG - 1 || std::memcmp(header, TAG, sizeof TAG - 1) != 0)
        return "";
    if (got < HEADER_SIZE)
        return "its header is cut short";
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed)
        return "";
    if (size > MAX_SONG_FILE_BYTES)
        return "it is larger than the " + std::to_string(MAX_SONG_FILE_BYTES >> 20) + " MiB the player loads";
    const uint32_t counted = (uint32_t(header[11]) << 24) | (uint32_t(header[12]) << 16) |
                             (uint32_t(header[13]) << 8) | header[14];
    // At least 32 bytes were read, so the subtraction cannot wrap. Division drops a partial last
    // frame: a header counting 10 with 9 and a half present is reported as holding 9.
    const uintmax_t held = (size - HEADER_SIZE) / PianocorderFrame::SIZE;
    if (counted > held)
        return "its header counts " + std::to_string(counted) + " frames, the file holds " +
               std::to_string(held);
    return "";
}
