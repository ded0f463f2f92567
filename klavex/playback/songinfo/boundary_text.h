// Song texts handed to the host, which takes UTF-8. Song files and their companion lists are
// written in UTF-8 or in the Windows-1252 code page.
#pragma once

#include <string>

// Each byte as a Windows-1252 character, written in UTF-8 (bytes the code page leaves undefined
// become U+FFFD).
std::string windows1252ToUtf8(const std::string &text);

// The text unchanged when it is valid UTF-8, else read as Windows-1252.
std::string songTextToUtf8(const std::string &text);
