// The ten note glyphs of the fillers and the note stream.
#pragma once

#include <string_view>

class LedOutput;

// Defines note glyphs 0-9; a text that is not empty is shown at once before glyph 5.
void defineNoteGlyphs(LedOutput &out, std::string_view text);
// One random note (or a pair of glyphs, or a space) followed by a wait of 4.
void putRandomNote(LedOutput &out);
