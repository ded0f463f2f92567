// The manual page (host/cli/studio.1) for the window's Help menu: its roff source, built into the
// program, and that source as plain text.
#pragma once

#include <string>

namespace host {

const char *manualPageSource();

// The roff source as text: section headings at the left, paragraphs indented and wrapped at
// `width` columns, tagged paragraphs (.TP) with their tag on a line above the indented text;
// font changes dropped and character escapes replaced.
std::string manualPageText(const std::string &roff, int width = 78);

} // namespace host
