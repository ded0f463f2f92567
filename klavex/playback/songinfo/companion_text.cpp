// Companion text files of Pianocorder songs.
#include "klavex/playback/songinfo/companion_text.h"

#include <cstring>

#include "klavex/playback/songinfo/folder_listings.h"
#include "runtime/fileio.h"

namespace {

// Accepts both separators. A path ending in one gives its own length, which means an empty file
// name.
size_t fileNameStart(const std::string &path) {
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? 0 : separator + 1;
}

void replaceAll(std::string &text, const char *from, const char *to) {
    size_t fromLength = std::strlen(from);
    size_t toLength = std::strlen(to);
    // The search resumes behind the inserted text, so a replacement is not replaced again. The
    // pattern must not be empty, since it would match everywhere and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + toLength))
        text.replace(at, fromLength, to);
}

} // namespace

bool companionLocationOf(const std::string &songPath, CompanionLocation &location) {
    size_t nameStart = fileNameStart(songPath);
    size_t dot = songPath.rfind('.');
    // A dot that belongs to a folder name does not count as the start of an extension.
    if (dot == std::string::npos || dot < nameStart)
        return false;
    size_t digitsStart = dot;
    while (digitsStart > nameStart && songPath[digitsStart - 1] >= '0' && songPath[digitsStart - 1] <= '9')
        digitsStart--;
    uint64_t line = 0;
    for (size_t i = digitsStart; i < dot; i++) {
        uint64_t digit = static_cast<uint64_t>(songPath[i] - '0');
        // Saturates instead of wrapping, since a wrapped number could be small and pick another
        // song's line.
        line = line > (UINT64_MAX - digit) / 10 ? UINT64_MAX : line * 10 + digit;
    }
    location.path = songPath.substr(0, digitsStart) + ".txt";
    location.line = line;
    return true;
}

std::string repairCompanionLine(const std::string &line) {
    std::string text = line.substr(0, line.find_first_of("\r\n"));
    // UTF-8 sequence -> Windows-1252 byte, in this order.
    static const char *const repairs[][2] = {
        {"\xC3\xA9", "\xE9"}, // e acute
        {"\xC3\x89", "\xC9"}, // E acute
        {"\xC3\xA8", "\xE8"}, // e grave
        {"\xC3\xAF", "\xEF"}, // i diaeresis
        {"\xC3\xAB", "\xEB"}, // e diaeresis
        {"\xC3\xA1", "\xE1"}, // a acute
        {"\xC3\xA0", "\xE0"}, // a grave
        {"\xC3\xBC", "\xFC"}, // u diaeresis
        {"\xC3\xB1", "\xF1"}, // n tilde
        {"\xC3\xB6", "\xF6"}, // o diaeresis
        {"\xC3\xB3", "\xF3"}, // o acute
        {"\xC3\xA4", "\xE4"}, // a diaeresis
        {"\xC3\xAA", "\xEA"}, // e circumflex
        {"\xC3\xAD", "\xED"}, // i acute
        {"\xC5\x99", "r"},    // r caron has no Windows-1252 form
        {"\xC3\x9F", "\xDF"}, // sharp s
    };
    // Must run before the loop below: it turns the known two-byte sequences into single bytes,
    // which that loop would otherwise replace with dots.
    for (const auto &repair : repairs)
        replaceAll(text, repair[0], repair[1]);

    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t run = i;
        while (run < text.size() && (static_cast<unsigned char>(text[run]) & 0x80) != 0)
            run++;
        // Two or more high bytes in a row become one dot, whatever the length of the run. A single
        // high byte between ASCII characters is kept as a Windows-1252 letter.
        if (run - i >= 2) {
            result += '.';
            i = run;
        } else {
            result += text[i];
            i++;
        }
    }
    return result;
}

// The '@' part matters only to the title: from "A@B(C|D|E" the title is "A", or "B" for a j1Song.
// Either way the composer is "D", the pianist "E", and hasSourceRoll keeps its initial value.
CompanionFields splitCompanionLine(const std::string &line, bool j1Song) {
    CompanionFields fields;
    size_t titleEnd = line.find_first_of("|@");
    size_t rest; // start of the text after the title, at its '|' or at the end
    if (titleEnd == std::string::npos) {
        fields.title = line;
        return fields;
    }
    if (line[titleEnd] == '|') {
        fields.title = line.substr(0, titleEnd);
        rest = titleEnd;
    } else {
        // Moves on to the '|' after the '@' part, so that the fields below start at the same place
        // for both kinds of title.
        rest = line.find('|', titleEnd);
        if (rest == std::string::npos)
            rest = line.size();
        if (j1Song) {
            size_t start = titleEnd + 1;
            size_t end = line.find_first_of("(|", start);
            if (end == std::string::npos)
                end = line.size();
            fields.title = line.substr(start, end - start);
        } else {
            fields.title = line.substr(0, titleEnd);
        }
    }
    std::string *const targets[] = {&fields.composer, &fields.pianist, &fields.sourceRoll};
    bool *const present[] = {&fields.hasComposer, &fields.hasPianist, &fields.hasSourceRoll};
    // rest stands on a '|' at the start of each pass. A line ending in '|' still yields a field
    // that is present but empty, and text after a fourth '|' is ignored.
    for (int field = 0; field < 3 && rest < line.size(); field++) {
        size_t start = rest + 1;
        size_t end = line.find('|', start);
        if (end == std::string::npos)
            end = line.size();
        *targets[field] = line.substr(start, end - start);
        *present[field] = true;
        rest = end;
    }
    return fields;
}

std::string fileNamedIgnoringCase(const std::string &path) {
    constexpr const char *FILE_PREFIX = "file:";
    // The prefix is removed for the lookup and is not put back in the returned path.
    std::string local = path.starts_with(FILE_PREFIX) ? path.substr(std::strlen(FILE_PREFIX)) : path;
    size_t nameStart = fileNameStart(local);
    std::string wanted = local.substr(nameStart);
    if (wanted.empty())
        return "";
    // A bare file name is looked up in the current folder, but the "." is not added to the result.
    std::string folder = nameStart == 0 ? "." : local.substr(0, nameStart);
    std::string found = FolderListings::process().nameIgnoringCase(folder, wanted);
    return found.empty() ? "" : local.substr(0, nameStart) + found;
}

bool readCompanionLine(const std::string &path, uint64_t line, std::string &text) {
    FILE *file = FOPEN(path.c_str(), "r");
    // The folder listing is consulted only when the path as spelled cannot be opened.
    if (file == nullptr) {
        std::string other = fileNamedIgnoringCase(path);
        if (!other.empty())
            file = FOPEN(other.c_str(), "r");
    }
    if (file == nullptr)
        return false;
    char buffer[1024];
    char scratch[1024];
    text.clear();
    bool found = false;
    // Lines count from 0, matching the line that companionLocationOf gives for a name without
    // digits.
    for (uint64_t index = 0;; index++) {
        if (FGETS(buffer, sizeof buffer, file) == nullptr)
            break;
        // The line break, when it was read, stays in text; repairCompanionLine cuts the line
        // there.
        text = buffer;
        // A longer line: its remainder is not used and does not count as a line of its own.
        size_t length = std::strlen(buffer);
        bool ended = length > 0 && buffer[length - 1] == '\n';
        // A full buffer of 1023 characters without a line break means the line goes on. A shorter
        // piece without one is the file's last line. scratch has the same size as buffer, so the
        // same length test serves both.
        while (!ended && length == sizeof buffer - 1) {
            if (FGETS(scratch, sizeof scratch, file) == nullptr)
                break;
            length = std::strlen(scratch);
            ended = length > 0 && scratch[length - 1] == '\n';
        }
        if (index == line) {
            found = true;
            break;
        }
    }
    FCLOSE(file);
    // Past the file's last line there is nothing to tell: not another song's line.
    if (!found)
        text.clear();
    return found;
}
