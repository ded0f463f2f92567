// Replacing a file as a whole: the text is written to a temporary file beside it, flushed to disk
// and renamed over it, so a reader (or the next run, after a crash or kill) finds either the old
// file or the new one, never a part.
#pragma once

#include <string>

namespace host {

// False with the reason in error when the file could not be written; the old file then stays.
bool writeFileAtomically(const std::string &path, const std::string &text, std::string &error);

// The same through the named temporary file, for a writer that alone uses that name (it holds a
// lock), so one killed half-way leaves a file the next writer truncates and renames away.
bool writeFileThrough(const std::string &temporary, const std::string &path, const std::string &text,
                      std::string &error);

} // namespace host
