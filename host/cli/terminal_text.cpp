// Escaping control characters for the terminal.
#include "host/cli/terminal_text.h"

#include <cstdio>

namespace host {

namespace {

std::string hexEscape(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", value & 0xFF);
    return text;
}

} // namespace

std::string terminalSafe(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
            out += hexEscape(c);
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control in UTF-8 (CSI is U+009B): a terminal may act on it like ESC [.
            out += hexEscape(static_cast<unsigned char>(text[i + 1]));
            i++;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace host
