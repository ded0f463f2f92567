// Songs converted between the player's formats with the player's own operations: event songs
// (MIDI, ESEQ) become the frames the piano would receive through the event pump and the frame
// encoder; frame songs become MIDI through the frame decoders of the Pianocorder-to-MIDI output.
#pragma once

#include "klavex/playback/conversion/frame_song.h"
#include "runtime/song_tool_codes.h"

#include <cstdint>
#include <string>

// Tempo and transposition a conversion takes.
inline constexpr int CONVERSION_MIN_TEMPO = 10;
inline constexpr int CONVERSION_MAX_TEMPO = 200;
inline constexpr int CONVERSION_MAX_TRANSPOSE = 12;

// The frames an event song sends to the piano at tempoPercent, its keys shifted by transpose
// semitones, at the data rate of the setting Datarate. The encoder's fixed delay is left out but for
// a short pre-roll that holds the strokes of the first notes; the frames after the last key or
// pedal are dropped. False with the
// reason in error (unknown or damaged song).
// pianoChannels (bit 0 channel 1) sends those channels to the piano whatever their programs; 0
// leaves it to the programs. A song that would be larger than the player loads is refused.
bool eventSongToFrames(const std::string &path, int tempoPercent, int transpose, FrameSong &song,
                       std::string &error, uint16_t pianoChannels = 0);

// The MIDI messages the frame decoders make of song, on a clock of MIDI_FILE_TICKS_PER_SECOND at
// tempoPercent, transposed by transpose semitones, as a Standard MIDI file. A note starts where its
// stroke sounds, after the stroke's minimum length; the pre-roll of a converted song is left out;
// every note and pedal is released at the end.
bool frameSongToMidiFile(const FrameSong &song, int tempoPercent, int transpose, const std::string &path,
                         std::string &error);

// The convert message: input and output formats by extension (.pc; .mid or .midi; the rest must be
// an event song the readers accept). text gets the summary, or the reason it failed. An event song
// that gives the piano nothing to play is refused (noPianoPart).
SongToolsResult convertSong(const std::string &input, const std::string &output, int tempoPercent,
                            int transpose, std::string &text, uint16_t pianoChannels = 0);

// True when path ends in extension (with its dot), in any case.
bool hasExtension(const std::string &path, const char *extension);
