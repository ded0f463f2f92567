// Song texts handed to the host.
#include "klavex/playback/songinfo/boundary_text.h"

#include <cstdint>

namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 where the code page defines none.
constexpr uint16_t windows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// There is no four-byte form, so codePoint must not exceed U+FFFF; windows1252ToUtf8 passes
// nothing above U+FFFD.
void appendUtf8(std::string &out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // For example, U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool isValidUtf8(const std::string &text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int continuation;
        uint32_t codePoint;
        if (lead < 0x80) {
            i++;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            codePoint = lead & 0x07;
        } else {
            // Ends here for stray continuation bytes 80..BF, for C0 and C1, which could only begin
            // overlong ASCII, and for F5..FF, which would lie past U+10FFFF.
            return false;
        }
        // i is below the size, so the subtraction cannot wrap. A sequence cut short by the end of
        // the text is invalid, and the loop below stays within the text.
        if (text.size() - i - 1 < static_cast<size_t>(continuation))
            return false;
        for (int k = 1; k <= continuation; k++) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six low bits: C3 A9 starts as 3 and becomes 0xC0 | 0x29
            // = 0xE9.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((continuation == 2 && codePoint < 0x800) || (continuation == 3 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += static_cast<size_t>(continuation) + 1;
    }
    return true;
}

} // namespace

std::string windows1252ToUtf8(const std::string &text) {
    std::string out;
    // Only an estimate: bytes from 0x80..0x9F can take three bytes each, and the string then grows
    // by itself.
    out.reserve(text.size() * 2);
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            uint16_t mapped = windows1252High[byte - 0x80];
            appendUtf8(out, mapped != 0 ? mapped : 0xFFFD);
        } else {
            // Outside 0x80..0x9F the byte value is the code point, so E9 is written as C3 A9.
            appendUtf8(out, byte);
        }
    }
    return out;
}

std::string songTextToUtf8(const std::string &text) {
    // UTF-8 wins when both readings are possible: C3 A9 stays one accented letter. A lone E9
    // before an ASCII letter fails the continuation test and is converted.
    return isValidUtf8(text) ? text : windows1252ToUtf8(text);
}
