// Note glyphs: their pictures are the catalogue's "notes" glyph set.
#include "klavex/display/composer/led_notes.h"

#include "klavex/display/catalogue/catalogue_tables.h"
#include "klavex/display/composer/led_output.h"

// Loads up to ten pictures into glyphs 0 to 9, after which putRandomNote shows them by the codes
// 0x80 to 0x89, so the definitions have to be queued first.
void defineNoteGlyphs(LedOutput &out, std::string_view text) {
    const auto &glyphs = catalogueTables().glyphs("notes");
    for (int i = 0; i < 10 && i < static_cast<int>(glyphs.size()); ++i) {
        if (i == 5 && !text.empty())
            out.showAtOnce(text);
        out.defineGlyph(i, glyphs[i]);
    }
}

// Five of the thirteen values give a space, which thins out the notes.
void putRandomNote(LedOutput &out) {
    int r = out.randomInt(0, 12);
    if (r <= 1) {
        out.put(static_cast<uint8_t>(0x80 + r));
    } else if (r == 2) {
        out.put(0x82);
        out.put(0x83);
    } else if (r == 3) {
        out.put(0x84);
        out.put(0x85);
    } else if (r <= 7) {
        // Values 4 to 7 become 0x86 to 0x89.
        out.put(static_cast<uint8_t>(0x86 + r - 4));
    } else {
        out.put(' ');
    }
    out.wait(4);
}
