// Cuts a stream of tape bits into frames at their closing bytes (0x00 0xFD), bridging stretches
// that cannot be read.
#pragma once

#include "klavex/playback/tapedecoder/bit_reader.h"
#include "klavex/playback/tapedecoder/tape_decoder.h"

// The song in bits; rates and times are in samples until the caller scales them. A frame is read
// when its closing bytes lie where they belong and every bit is clear; repaired when one bit of the
// closing bytes is wrong, every other bit clear and the next frame's closing bytes in place; else
// it is lost: a blank frame. After a slip of the bit clock or a damaged stretch the frames resume at
// the next closing bytes that a second frame end confirms.
DecodedTapeSong assembleFrames(const TapeBits &bits, double sampleRate);
