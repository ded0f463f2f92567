// The player component's song tools, as the host's convert and decode commands reach them: a
// service found by its type, whose messages take an input path, an output path and options, and
// answer a result code; the summary of the call (or the reason it failed) is asked for afterwards.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>

inline constexpr int32_t SONG_TOOLS_SERVICE_TYPE = fourcc("sgtl");

// Messages of the song tools service. Results are int32_t SongToolsResult values unless noted.
namespace SongToolsCode {
enum : int {
    // (const char *input, const char *output, int32_t tempoPercent, int32_t transpose
    //  [, int32_t pianoChannels])
    // MIDI or ESEQ to a Pianocorder song, or a Pianocorder song to a Standard MIDI file, chosen by
    // the output's extension (.pc or .mid). pianoChannels, when given, is the mask of the channels
    // sent to the piano whatever their programs (runtime/piano_channels.h); 0 lets the programs decide.
    convert = 100,
    // (const char *recording, const char *output, int32_t decodeFlags, Dispatchable *progress)
    // Frames read back from a recorded tape signal (WAV or FLAC) into a .pc or .mid song; several
    // songs on one recording become numbered files. progress may be null.
    decode = 110,
    // () -> const char *: the summary of the last call, or the reason it failed; valid until the
    // next call.
    resultText = 120,
};
} // namespace SongToolsCode

// Flags of the decode message.
namespace SongToolsDecodeFlag {
enum : int32_t {
    halfSpeed = 1, // the recording was made with the half-speed tape signal: rates count double
};
} // namespace SongToolsDecodeFlag

// Sent to the progress object of a decode: (int32_t percent) -> int32_t, 0 to stop the decode
// (the user interrupted it), else go on.
namespace SongToolsProgressCode {
enum : int {
    percent = 10,
};
} // namespace SongToolsProgressCode

enum class SongToolsResult : int32_t {
    ok = 0,
    cannotRead = 1,  // the input is missing or unreadable
    notASong = 2,    // the input is no song (or no recording) of a kind the tools know
    cannotWrite = 3, // an output file could not be written
    badRequest = 4,  // an option or an output extension the tools do not take
    noSignal = 5,    // the recording holds no tape signal that could be read
    damaged = 6,     // the input is a song of a known kind, but damaged
    noPianoPart = 7, // the song gives the piano nothing to play
    stopped = 8,     // the progress object asked to stop; no output was written
    cutShort = 9,    // the input ends before its header says: what it held was written
};
