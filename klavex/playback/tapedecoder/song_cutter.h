// Cuts the frames of one stretch of signal into songs: a run of blank frames lasting the song gap
// or longer, with frames of a song on both sides, is where one song of a render ends and the next
// begins (a render's pause between songs carries the signal of blank frames, not silence). Each
// song keeps half of the run.
#pragma once

#include "klavex/playback/tapedecoder/frame_assembler.h"
#include "klavex/playback/tapedecoder/tape_decoder.h"

#include <vector>

// sampleRate: of the positions in frames; gapSeconds: the shortest run that parts two songs.
std::vector<DecodedTapeSong> cutIntoSongs(const AssembledFrames &frames, double sampleRate,
                                          double gapSeconds);
