// A Pianocorder song held as frames, with the header values a .pc file keeps for it.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameSong {
    std::vector<PianocorderFrame> frames;
    int32_t dataRate = 4500; // bit/s
    uint8_t rollType = 0;
    int32_t bassVolumeOffset = 0;
    int32_t trebleVolumeOffset = 0;
};

// Writes song as a .pc file (header and frames). False with the reason in error.
bool writePianocorderFile(const std::string &path, const FrameSong &song, std::string &error);

// The song of a .pc file; false with the reason in error when it is no Pianocorder file.
bool readPianocorderFile(const std::string &path, FrameSong &song, std::string &error);

// Why a file that begins as a Pianocorder song cannot be read whole as one (its header cut short,
// larger than the player loads, fewer frames than its header counts); empty when it is whole or
// does not begin as a Pianocorder song.
std::string pianocorderFileDamage(const std::string &path);
