// The decode message: a recording (WAV or FLAC) read, its songs decoded and written as numbered
// .pc or .mid files, and a summary of what was read, repaired and lost.
#pragma once

#include "klavex/playback/tapedecoder/tape_decoder.h"
#include "runtime/song_tool_codes.h"

#include <string>

// The channel of a sound file that carries the signal, as floats: the file is read twice, once to
// find the channel and once to take it, so a long recording is held in one channel only.
struct Recording {
    std::vector<float> samples;
    int channel = -1; // -1: every channel silent
    double sampleRate = 0;
};
bool readRecording(const std::string &path, Recording &recording, std::string &error);

// The file name of song number (from 1) of count: output itself for a single song, else the name
// with "-<number>" before its extension.
std::string numberedOutput(const std::string &output, size_t number, size_t count);

// halfSpeed: the recording was made with the half-speed signal, so its rates count double.
SongToolsResult decodeRecording(const std::string &recording, const std::string &output, bool halfSpeed,
                                const TapeDecoder::Progress &progress, std::string &text);
