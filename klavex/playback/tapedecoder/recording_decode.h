// The decode message: a recording (WAV or FLAC, also from a pipe) read once, block by block, its
// songs decoded and written as numbered .pc or .mid files, and a summary of what was read,
// repaired and lost, and of a recording that ends before its header says.
#pragma once

#include "klavex/playback/tapedecoder/tape_decoder.h"
#include "runtime/song_tool_codes.h"

#include <string>

// What reading a recording gave.
struct RecordingRead {
    TapeDecoding decoding;
    bool stopped = false; // progress asked to stop: no decoding
    double secondsRead = 0;
    double secondsDeclared = -1; // what the header gives, -1 when it gives no length
};

// Reads and decodes the recording at path (a sound file libsndfile reads, or a pipe); false with
// error set when it is none. longestSeconds > 0 stops reading there.
bool readRecording(const std::string &path, const TapeDecoder::Progress &progress, RecordingRead &outcome,
                   std::string &error, double longestSeconds = 0);

// The file name of song number (from 1) of count: output itself for a single song, else the name
// with "-<number>" before its extension.
std::string numberedOutput(const std::string &output, size_t number, size_t count);

// halfSpeed: the recording was made with the half-speed signal, so its rates count double.
// progress (may be empty) hears the share read; when it answers false the decode stops and
// writes nothing.
SongToolsResult decodeRecording(const std::string &recording, const std::string &output, bool halfSpeed,
                                const TapeDecoder::Progress &progress, std::string &text);
