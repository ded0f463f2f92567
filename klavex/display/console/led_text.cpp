// Conversion of host texts (UTF-8) to the panel's one-byte character codes.
#include "klavex/display/console/led_text.h"

#include <cstdint>

namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for.
constexpr char32_t cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at text[i]; false when it is not a valid one.
bool decode(std::string_view text, size_t &i, char32_t &out) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t lead = byte(i);
    int extra;
    char32_t value;
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size())
            return false;
        uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return false;
    out = value;
    i += extra + 1;
    return true;
}

char toCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int k = 0; k < 32; ++k)
        if (cp1252High[k] == c)
            return static_cast<char>(0x80 + k);
    return '?';
}

} // namespace

std::string toLedText(std::string_view text) {
    bool highSeen = false;
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            highSeen = true;
    if (!highSeen)
        return std::string(text);
    std::string converted;
    converted.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        if (!decode(text, i, c))
            return std::string(text); // not UTF-8: the bytes are the panel's codes already
        converted += toCp1252(c);
    }
    return converted;
}

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}
