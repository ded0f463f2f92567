// Feeds arbitrary text to the song-information text functions (companion lines, event-song
// titles, the conversion to UTF-8) and checks each result against what its users rely on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "klavex/playback/songinfo/boundary_text.h"
#include "klavex/playback/songinfo/companion_text.h"
#include "klavex/playback/songinfo/title_rules.h"
#include "tools/fuzz/support/scratch_files.h"

namespace {

// Splits each input into a control byte and a text, and sends the text through the conversion,
// companion-line and title functions. A broken rule ends in require, which names it and aborts so
// that the fuzzer keeps the input. The companion line is checked in stages: the repaired line
// feeds the splitter, and the resulting fields feed the UTF-8 conversion. The same bytes also go
// through a scratch file, so that a line read from disk passes the same checks.
void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "songinfo_fuzzer: %s\n", what);
        std::abort();
    }
}

// Well-formed UTF-8 by the table of valid byte sequences, written apart from the converter so
// that a fault in its own check does not hide here as well.
bool isWellFormedUtf8(const std::string &text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length;
        // Some lead bytes narrow this range: E0 and F0 raise the lower end to shut out overlong
        // forms, ED lowers the upper end to shut out surrogates, and F4 lowers it to stop at
        // U+10FFFF. So E0 80 80 fails because 80 is below A0.
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead <= 0x7F) {
            i++;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3, low = 0xA0;
        } else if (lead == 0xED) {
            length = 3, high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            length = 3;
        } else if (lead == 0xF0) {
            length = 4, low = 0x90;
        } else if (lead == 0xF4) {
            length = 4, high = 0x8F;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, and keeps the reads below in bounds.
        // The subtraction cannot wrap, since i is below the size here.
        if (text.size() - i < length)
            return false;
        unsigned char second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        // Only the second byte has a special range; the third and fourth just have to be
        // continuation bytes, 80 to BF.
        for (size_t k = 2; k < length; k++)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, which equals the number of characters only in
// well-formed text. The caller therefore checks the form first.
size_t codePointCount(const std::string &utf8) {
    size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            count++;
    return count;
}

bool isHigh(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

void checkConversions(const std::string &text) {
    std::string converted = windows1252ToUtf8(text);
    require(isWellFormedUtf8(converted), "windows1252ToUtf8 gave malformed UTF-8");
    // Each input byte must become exactly one character, whatever its length in UTF-8: E9 becomes
    // C3 A9, two bytes but one code point.
    require(codePointCount(converted) == text.size(), "windows1252ToUtf8 lost or added characters");

    std::string song = songTextToUtf8(text);
    require(isWellFormedUtf8(song), "songTextToUtf8 gave malformed UTF-8");
    // Valid UTF-8, plain ASCII included, must pass through untouched; other text must match the
    // Windows-1252 conversion of the whole text, not just of its bad bytes.
    if (isWellFormedUtf8(text))
        require(song == text, "songTextToUtf8 changed valid UTF-8");
    else
        require(song == converted, "songTextToUtf8 did not read malformed text as Windows-1252");
}

void checkCompanionLine(const std::string &line, bool j1Song) {
    std::string repaired = repairCompanionLine(line);
    require(repaired.size() <= line.size(), "repairCompanionLine grew the line");
    require(repaired.find_first_of("\r\n") == std::string::npos, "repairCompanionLine kept a line break");
    // Starts at 1 to compare neighbours, so a lone high byte between ASCII characters is allowed.
    for (size_t i = 1; i < repaired.size(); i++)
        require(!(isHigh(repaired[i - 1]) && isHigh(repaired[i])),
                "repairCompanionLine kept a run of high bytes");
    // A line with neither line breaks nor high bytes gives the repair nothing to do, so it must
    // come back identical.
    bool plain = line.find_first_of("\r\n") == std::string::npos;
    for (char c : line)
        plain = plain && !isHigh(c);
    if (plain)
        require(repaired == line, "repairCompanionLine changed a plain line");

    CompanionFields fields = splitCompanionLine(repaired, j1Song);
    require(fields.title.size() <= repaired.size(), "title longer than its line");
    require(fields.title.find('|') == std::string::npos, "title holds a field separator");
    if (!j1Song)
        require(fields.title.find('@') == std::string::npos, "title holds its '@' part");
    // Fields may only be missing from the end: composer, then pianist, then source roll.
    require(!fields.hasPianist || fields.hasComposer, "pianist without composer");
    require(!fields.hasSourceRoll || fields.hasPianist, "source roll without pianist");
    for (const std::string *field : {&fields.composer, &fields.pianist, &fields.sourceRoll})
        require(field->find('|') == std::string::npos, "field holds a separator");
    for (const std::string *field : {&fields.title, &fields.composer, &fields.pianist, &fields.sourceRoll})
        require(isWellFormedUtf8(songTextToUtf8(*field)), "field not convertible to UTF-8");
}

void checkTitle(const std::string &raw, const std::string &playstring) {
    // The C string ends at the first NUL, so only the part before it is cleaned, while raw.size()
    // still counts the whole text.
    std::string cleaned = cleanSongTitle(raw.c_str());
    require(cleaned.size() <= raw.size(), "cleanSongTitle grew the title");
    for (char c : cleaned)
        require(static_cast<unsigned char>(c) >= 0x20, "cleanSongTitle kept a control byte");
    require(cleaned.empty() || (cleaned.front() != ' ' && cleaned.back() != ' '),
            "cleanSongTitle kept edge blanks");
    require(cleaned.find("  ") == std::string::npos, "cleanSongTitle kept a run of spaces");
    // Cleaning a cleaned title again must change nothing.
    require(cleanSongTitle(cleaned.c_str()) == cleaned, "cleanSongTitle is not stable");

    int score = songTitleScore(cleaned);
    // The bound grows with the title: 5 bytes allow -12 to 12, and an empty title -2 to 2. The
    // cast to a signed type comes first so that -limit is really negative.
    long limit = 2 * static_cast<long>(cleaned.size()) + 2;
    require(score >= -limit && score <= limit, "songTitleScore out of range");
    std::string rival = titleRivalName(playstring);
    require(rival.size() <= playstring.size(), "titleRivalName longer than the playstring");
    // Either answer is acceptable, so only the calls matter. The comparison with the file name
    // runs only for titles that are not refused.
    volatile bool decision = isRefusedSongTitle(cleaned) || songTitleBeatsFileName(cleaned, playstring);
    (void)decision;
}

void checkCompanionFile(const uint8_t *data, size_t size, uint64_t line) {
    static const std::string path = fuzz::scratchPath("companion.txt");
    if (!fuzz::writeScratchFile(path, data, size))
        return;
    std::string text;
    // The file opens, so false means the line is missing, and then nothing of another line is given.
    bool found = readCompanionLine(path, line, text);
    require(found || text.empty(), "readCompanionLine gave text for a missing line");
    require(text.size() <= 1023, "readCompanionLine read more than 1023 bytes");
    // The j1 form follows the line number's lowest bit here, independently of the control bit used
    // for the direct check.
    checkCompanionLine(text, (line & 1) != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An empty input has no control byte, and size - 1 below would wrap.
    if (size == 0)
        return 0;
    // The first byte picks the j1 form and the companion line; the rest is the text, whose first
    // NUL (if any) also divides a title from a playstring.
    uint8_t control = data[0];
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    checkConversions(text);
    checkCompanionLine(text, (control & 1) != 0);
    size_t cut = text.find('\0');
    // Without a NUL the whole text serves as both title and playstring. A NUL at the very end
    // gives an empty playstring, since substr may start at the size.
    std::string playstring = cut == std::string::npos ? text : text.substr(cut + 1);
    checkTitle(text, playstring);

    CompanionLocation location;
    if (companionLocationOf(playstring, location)) {
        // The length test comes first, because the position size - 4 would wrap for a shorter
        // path.
        require(location.path.size() >= 4 && location.path.compare(location.path.size() - 4, 4, ".txt") == 0,
                "companion path without .txt");
        require(location.path.size() <= playstring.size() + 4, "companion path too long");
    }
    // The shift drops the j1 bit and leaves a line number from 0 to 127.
    checkCompanionFile(data + 1, size - 1, control >> 1);
    return 0;
}
