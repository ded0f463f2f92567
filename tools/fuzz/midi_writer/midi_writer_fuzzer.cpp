// Converts an arbitrary Pianocorder song to a MIDI file as `studio convert` does, and reads the
// written file back with the player's MIDI reader, at the slowest and the fastest tempo. Nothing
// may crash; a file written must be no larger than the player loads and read to its end without
// damage, whatever the song's header rate, roll type, frames, tempo and transposition.
//
// Input: a 4-byte header, then the .pc file (header and frames).
//   0      conversion tempo, 10..200
//   1      transposition, -12..12
//   2-3    settings MIDImin and MIDImax
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "klavex/playback/conversion/song_conversion.h"
#include "klavex/playback/readers/midi_reader.h"
#include "tests/support/fake_host.h"
#include "tools/fuzz/support/scratch_files.h"

namespace {

constexpr size_t HEADER_SIZE = 4;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "midi_writer_fuzzer: %s\n", what.c_str());
    std::abort();
}

// Reads the whole file at tempoPercent; every event must come whole and the song must end.
void readBack(const std::string &path, int32_t tempoPercent) {
    MidiFileReader reader;
    if (ReaderResult opened = reader.open(path.c_str()); opened != READER_OK)
        fail("the written file does not open: " + std::to_string(opened));
    reader.setTempoPercent(tempoPercent);
    SongEvent event;
    ReaderResult result;
    volatile uint32_t sink = 0;
    while ((result = reader.nextEvent(event)) == READER_OK)
        sink = sink + event.status + event.deltaTicks;
    if (result != READER_END)
        fail("the written file reads as " + std::to_string(result) + " at " + std::to_string(tempoPercent) +
             " %");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < HEADER_SIZE)
        return 0;
    static const std::string songPath = fuzz::scratchPath("song.pc");
    static const std::string midiPath = fuzz::scratchPath("song.mid");
    if (!fuzz::writeScratchFile(songPath, data + HEADER_SIZE, size - HEADER_SIZE))
        return 0;
    std::remove(midiPath.c_str());

    support::FakeHost host;
    host.settings["MIDImin"] = std::to_string(data[2] % 128);
    host.settings["MIDImax"] = std::to_string(data[3] % 128);
    host.install();
    const int tempo = CONVERSION_MIN_TEMPO + data[0] % (CONVERSION_MAX_TEMPO - CONVERSION_MIN_TEMPO + 1);
    const int transpose =
        static_cast<int>(data[1] % (2 * CONVERSION_MAX_TRANSPOSE + 1)) - CONVERSION_MAX_TRANSPOSE;
    std::string text;
    if (convertSong(songPath, midiPath, tempo, transpose, text) != SongToolsResult::ok)
        return 0;
    std::error_code error;
    const uintmax_t written = std::filesystem::file_size(midiPath, error);
    if (error || written > MAX_SONG_FILE_BYTES)
        fail("the written file is missing or larger than the player loads");
    readBack(midiPath, 10);
    readBack(midiPath, 100);
    return 0;
}
