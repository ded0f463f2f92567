// Reads a composed display byte stream back as codes with their arguments, for the tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "klavex/display/console/display_codes.h"

struct DisplayToken {
    uint8_t code;
    std::string arguments; // SET_CURSOR / SET_SPEED / PUT_CUSTOM_GLYPH: 1 byte; DEFINE_GLYPH: 13
};

// Splits the bytes into codes. Sets *complete to false when the last code lacks arguments.
inline std::vector<DisplayToken> tokenize(const std::deque<uint8_t> &bytes, bool *complete = nullptr) {
    std::vector<DisplayToken> tokens;
    std::size_t i = 0;
    if (complete != nullptr)
        *complete = true;
    while (i < bytes.size()) {
        uint8_t code = bytes[i];
        std::size_t length = SuperscanCode::codeLength(code);
        if (i + length > bytes.size()) {
            if (complete != nullptr)
                *complete = false;
            break;
        }
        DisplayToken token{code, std::string(bytes.begin() + i + 1, bytes.begin() + i + length)};
        tokens.push_back(token);
        i += length;
    }
    return tokens;
}

// The printable characters (32-127) written, in order; custom glyphs as "{xx}" when asked for.
inline std::string printedText(const std::deque<uint8_t> &bytes, bool withGlyphs = false) {
    std::string text;
    for (const DisplayToken &token : tokenize(bytes)) {
        if (token.code >= 32 && token.code < 128) {
            text += static_cast<char>(token.code);
        } else if (withGlyphs && token.code >= 128) {
            static const char digits[] = "0123456789abcdef";
            text += '{';
            text += digits[token.code >> 4];
            text += digits[token.code & 15];
            text += '}';
        }
    }
    return text;
}

inline int countCode(const std::deque<uint8_t> &bytes, uint8_t code) {
    int count = 0;
    for (const DisplayToken &token : tokenize(bytes))
        if (token.code == code)
            ++count;
    return count;
}

// Why the stream is not a valid sequence of display codes, or an empty text when it is: every
// code complete, cursor characters valid, glyph definitions of 12 hexadecimal digits.
inline std::string streamProblem(const std::deque<uint8_t> &bytes) {
    using namespace SuperscanCode;
    bool complete;
    auto tokens = tokenize(bytes, &complete);
    if (!complete)
        return "the last code lacks its arguments";
    static const std::string cursorCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[]";
    for (const DisplayToken &token : tokens) {
        if (token.code == SET_CURSOR && cursorCharacters.find(token.arguments[0]) == std::string::npos)
            return "bad cursor character " + std::to_string(static_cast<unsigned char>(token.arguments[0]));
        if (token.code == DEFINE_GLYPH &&
            token.arguments.substr(1).find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return "bad glyph definition";
    }
    return "";
}
