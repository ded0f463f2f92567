/*
 * Runs shell commands through a pipe and splits what they print into lines. The song search
 * filters a package listing down to MIDI and karaoke files that exist on disk, and the mido check
 * compares a probe's output with the single line it prints on success.
 */
#include "tests/support/installed_songs.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace support {

std::vector<std::string> commandLines(const std::string &command) {
    std::vector<std::string> lines;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    std::string line;
    int character;
    while ((character = std::fgetc(pipe)) != EOF) {
        if (character == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(character));
        }
    }
    // Keeps a last line that has no newline; output that ends in one adds no empty line here.
    if (!line.empty())
        lines.push_back(line);
    pclose(pipe);
    return lines;
}

std::vector<std::string> installedMidiFiles() {
    std::vector<std::string> files;
    for (const std::string &line : commandLines("dpkg -L openttd-openmsx pianobooster 2>/dev/null")) {
        std::string lower;
        for (char c : line)
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        bool midi = lower.size() > 4 && (lower.ends_with(".mid") || lower.ends_with(".kar"));
        std::error_code error;
        // With an error_code the check answers false for a path it cannot examine instead of
        // throwing.
        if (midi && std::filesystem::is_regular_file(line, error) && line.find('\'') == std::string::npos)
            files.push_back(line);
    }
    return files;
}

bool midoAvailable() {
    return commandLines("/usr/bin/python3 -c 'import mido; print(1)' 2>/dev/null") ==
           std::vector<std::string>{"1"};
}

} // namespace support
