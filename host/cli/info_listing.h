// The song information that --info prints for files and folders, as text, JSON or TSV.
#pragma once

#include "host/cli/command_line.h"

#include <string>
#include <vector>

namespace host {

struct SongDescription {
    std::string path;
    std::string problem; // why the song could not be described (not listed); empty when it was
    std::string title;   // empty when the song has none
    std::string composer, pianist, sourceRoll, format;
    int lengthMs = -1;         // -1 when not known
    std::string pianoChannels; // MIDI songs: the channels the piano plays ("1,3-4" or "none")
};

// A length as h:mm:ss; "unknown" for a negative one.
std::string lengthText(long ms);

// The title, or the file name when there is none.
std::string shownName(const SongDescription &song);

// Every text from the song is escaped for the terminal (text, TSV) or as JSON requires; in TSV a
// backslash is escaped as a tab is. No songs make "[]" in JSON and the header alone in TSV.
std::string infoListing(const std::vector<SongDescription> &songs, InfoFormat format);

// Text quoted as a JSON string.
std::string jsonString(const std::string &text);

} // namespace host
