#include "klavex/playback/conversion/frame_song.h"

#include "klavex/playback/conversion/file_output.h"
#include "klavex/playback/readers/pianocorder_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char TAG[] = "PIANOCORDER";
constexpr size_t HEADER_SIZE = 32;
constexpr int OFFSET_BIAS = 32;

void putBigEndian(uint8_t *target, uint32_t value, int size) {
    for (int i = 0; i < size; i++)
        target[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

uint8_t offsetByte(int32_t offset) {
    return static_cast<uint8_t>(std::clamp(offset, -OFFSET_BIAS, 255 - OFFSET_BIAS) + OFFSET_BIAS);
}

} // namespace

bool writePianocorderFile(const std::string &path, const FrameSong &song, std::string &error) {
    uint8_t header[HEADER_SIZE] = {};
    std::memcpy(header, TAG, sizeof TAG - 1);
    putBigEndian(header + 11, static_cast<uint32_t>(song.frames.size()), 4);
    putBigEndian(header + 15, static_cast<uint32_t>(std::clamp(song.dataRate, 0, 0xFFFF)), 2);
    header[19] = song.rollType;
    header[20] = offsetByte(song.trebleVolumeOffset);
    header[21] = offsetByte(song.bassVolumeOffset);
    std::vector<uint8_t> bytes(header, header + HEADER_SIZE);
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
    uint32_t count = std::min(file->frameCount, file->framesLoaded);
    song.frames.resize(count);
    for (uint32_t i = 0; i < count; i++)
        song.frames[i] = file->frame(i);
    song.dataRate = file->dataRate;
    song.rollType = file->rollType;
    song.bassVolumeOffset = file->bassVolumeOffset;
    song.trebleVolumeOffset = file->trebleVolumeOffset;
    releasePianocorderFile(file);
    return true;
}
