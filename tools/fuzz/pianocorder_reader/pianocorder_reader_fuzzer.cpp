// Fuzzes the Pianocorder file loader and the playability test over the same bytes.
#include "klavex/playback/readers/pianocorder_file.h"
#include "klavex/playback/readers/reader_factory.h"
#include "tools/fuzz/midi_reader/fuzz_song_file.h"

// Loads the input as a Pianocorder file, reads its fields and loaded frames into a volatile sink
// so that the reads are not optimized away, then runs the playability test on the same path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = writeFuzzSongFile(data, size);
    if (!path)
        return 0;
    if (PianocorderFile *file = loadPianocorderFile(path)) {
        volatile uint32_t sink = file->frameCount + file->dataRate + file->rollType;
        // Bounded by framesLoaded; frameCount is only summed.
        for (uint32_t index = 0; index < file->framesLoaded; ++index) {
            PianocorderFrame frame = file->frame(index);
            sink = sink + frame.bassVolume() + frame.trebleVolume() + frame.bytes[15];
        }
        sink = sink + static_cast<uint8_t>(pianocorderRollTypeName(file->rollType)[0]);
        releasePianocorderFile(file);
    }
    // Runs even when the loader refused the file.
    isPlayableSongFile(path, true);
    return 0;
}
