// Texts that come from songs (titles, companion-file fields, lyrics, file names) made safe for a
// terminal: control characters, escape sequences among them, are shown escaped, never sent raw.
#pragma once

#include <string>

namespace host {

// Tab, line breaks and every other C0 control, DEL and the C1 controls written in UTF-8
// (U+0080..U+009F) become \t, \n, \r or \xHH; everything else stays as it is.
std::string terminalSafe(const std::string &text);

} // namespace host
