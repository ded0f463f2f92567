// Replacing a file as a whole: the text is written to a temporary file beside it, flushed to disk
// and renamed over it, so a reader (or the next run, after a crash or kill) finds either the old
// file or the new one, never a part.
#pragma once

#include <string>

namespace host {

// False with the reason in error when the file could not be written; the old file then stays.
bool writeFileAtomically(const std::string &path, const std::string &text, std::string &error);

} // namespace host
