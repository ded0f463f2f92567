// The Superscan's built-in character set: 128 glyphs of six column bytes, indexed by character
// code. A column byte has bit 6 for the top row down to bit 0 for the bottom row.
#pragma once

#include <array>
#include <cstdint>

using GlyphColumns = std::array<uint8_t, 6>;

// Codes 0x00-0x20 and 0x7F are blank; 0x21-0x7E are a 5 x 7 dot-matrix ASCII font in columns 0-4
// (underscore and tilde also use column 5).
extern const std::array<GlyphColumns, 128> builtinFont;
