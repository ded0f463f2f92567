// The keyboard display: one custom glyph per six keys, one lit column per key played.
#include "klavex/display/composer/led_composer.h"
#include "klavex/display/console/display_codes.h"
#include "platform/timer/clock.h"

using namespace SuperscanCode;

void LedComposer::keyboardDisplay() {
    if (!shared.keyboardGlyphsLoaded) {
        if (song.keyboardLoading) {
            // The loading bytes have drained: the glyphs are on the panel for the whole process.
            shared.keyboardGlyphsLoaded = true;
            song.keyboardLoading = false;
        } else {
            out.clearFast();
            out.showAtOnce("Loading...  0%");
            for (int g = 0; g < 64; ++g) {
                GlyphBytes columns;
                for (int k = 0; k < 6; ++k)
                    columns[k] = (g & (32 >> k)) != 0 ? 0x7F : 0;
                out.defineGlyph(g, columns);
                if (g == 16 || g == 32 || g == 48) {
                    out.putCursor(13);
                    out.putText(g == 16 ? "25" : g == 32 ? "50" : "75");
                }
            }
            song.keyboardLoading = true;
        }
    }

    if (song.newContent) {
        song.newContent = false;
        shownCodes.fill(0);
        keyAccumulator.fill(0);
        out.clearFast();
        out.clearFast();
    }

    std::int64_t nowMs = clock.nowMilliseconds();
    if (nowMs - shared.lastKeyboardUpdateMs > 1000) {
        out.clearFast();
        // The panel is blank again: every position must be written anew.
        shownCodes.fill(0);
    }
    shared.lastKeyboardUpdateMs = nowMs;

    putKeyboardCodes();
}

void LedComposer::putKeyboardCodes() {
    std::array<uint8_t, KEYBOARD_CODES> codes;
    codes.fill(0x80);
    // Code 0 takes keys 0-3 in its columns 8, 4, 2, 1; every later code six keys in 32 .. 1.
    int code = 0;
    int columnBit = 8;
    for (int key = 0; key < 80; ++key) {
        if ((keyAccumulator[key / 8] & (0x80 >> (key % 8))) != 0)
            codes[code] |= static_cast<uint8_t>(columnBit);
        columnBit >>= 1;
        if (columnBit == 0) {
            ++code;
            columnBit = 32;
        }
    }

    int first = 0;
    while (first < KEYBOARD_CODES && codes[first] == shownCodes[first])
        ++first;
    int last = KEYBOARD_CODES - 1;
    while (last >= 1 && codes[last] == shownCodes[last])
        --last;
    if (last < 1)
        last = 0;
    out.putCursor(first + 2);
    while (first <= last) {
        out.put(codes[first]);
        shownCodes[first] = codes[first];
        if (first == last)
            break;
        int next = first + 1;
        while (next < last && codes[next] == shownCodes[next])
            ++next;
        if (next - first > 2) {
            out.putCursor(next + 2);
        } else {
            for (int between = first + 1; between < next; ++between)
                out.put(codes[between]);
        }
        first = next;
    }
    keyAccumulator.fill(0);
}
