// Pianocorder song files (.pc): a 32-byte header followed by the frames as the interface sends them.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstdint>
#include <cstring>
#include <memory>

inline constexpr uint32_t PIANOCORDER_HEADER_SIZE = 32;

// Roll type codes of the header; 7 and 8 change playback, the others play alike.
enum PianocorderRollType : uint8_t {
    ROLL_UNKNOWN = 0,
    ROLL_REPRODUCING = 1,
    ROLL_NON_REPRODUCING = 2,
    ROLL_MARANTZ_MERP = 3,
    ROLL_MANUALLY_EDITED = 4,
    ROLL_STOCK_RECORD_OPTION = 5,
    ROLL_ELECTRIC_ORCHESTRA = 6,
    ROLL_AMI_NICKELODEON = 7,
    ROLL_JAPANESE = 8,
    ROLL_UNKNOWN_9 = 9,
};

// A loaded song: the decoded header and all frame bytes in memory.
struct PianocorderFile {
    char *path;                 // copy of the path it was loaded from
    uint32_t frameCount;        // as declared by the header; used for the song length
    uint16_t dataRate;          // bits per second; frames per second = dataRate / 128
    uint8_t rollType;           // PianocorderRollType
    int32_t trebleVolumeOffset; // header byte 20 minus 32
    int32_t bassVolumeOffset;   // header byte 21 minus 32
    uint8_t *frames;            // everything after the header (file size - 32 bytes)
    uint32_t framesLoaded;      // whole 16-byte frames in frames; bounds every access

    // Frame index (below framesLoaded) as a frame record.
    PianocorderFrame frame(uint32_t index) const {
        PianocorderFrame result;
        std::memcpy(result.bytes, frames + static_cast<uint64_t>(index) * PianocorderFrame::SIZE,
                    PianocorderFrame::SIZE);
        return result;
    }
};

// Name of a roll type code ("unknown" for codes outside the table).
const char *pianocorderRollTypeName(uint8_t rollType);

// Reads a whole Pianocorder file; null when it cannot be read or is not a Pianocorder file.
PianocorderFile *loadPianocorderFile(const char *path);

// Frees the frames, the path copy and the record; null is accepted.
void releasePianocorderFile(PianocorderFile *file);

// Owns a loaded file and releases it.
struct PianocorderFileRelease {
    void operator()(PianocorderFile *file) const { releasePianocorderFile(file); }
};
using PianocorderFileHandle = std::unique_ptr<PianocorderFile, PianocorderFileRelease>;
