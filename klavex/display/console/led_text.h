// Texts for the LED panel: the panel shows ASCII from its own font and accented letters as custom
// glyphs keyed by their Windows-1252 codes, one byte per character position.
#pragma once

#include <string>
#include <string_view>

// The text as panel bytes. Valid UTF-8 holding non-ASCII characters is turned into Windows-1252
// (a character without a code there becomes "?"); any other text is taken byte for byte, as
// song files and lyric events carry it.
std::string toLedText(std::string_view text);

// Upper-case copy of the ASCII letters; other bytes unchanged.
std::string upperAscii(std::string_view text);
