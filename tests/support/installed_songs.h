// Real songs from Debian packages, and the commands that find and check them.
#pragma once

#include <string>
#include <vector>

namespace support {

// Lines of a shell command's output; empty when it cannot run.
std::vector<std::string> commandLines(const std::string &command);

// The MIDI and karaoke files of the packages openttd-openmsx and pianobooster, as far as they are
// installed (names with a single quote are left out, so that they can be put in a command line).
std::vector<std::string> installedMidiFiles();

// True when /usr/bin/python3 can import mido (python3-mido).
bool midoAvailable();

} // namespace support
