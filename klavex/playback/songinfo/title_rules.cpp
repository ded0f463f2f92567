// Rules for event-song titles.
#include "klavex/playback/songinfo/title_rules.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

std::string lowerCase(const std::string &text) {
    std::string lower = text;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

std::string cleanSongTitle(const char *title) {
    std::string cleaned;
    if (title == nullptr)
        return cleaned;
    bool pendingSpace = false;
    // Read as unsigned bytes: where char is signed, accented letters from 0x80 up would be
    // negative and fall to the control-byte test below.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(title); *p != 0; p++) {
        if (isBlank(*p)) {
            // A blank is only remembered here and written when another character follows, which is
            // how trailing blanks vanish; while cleaned is empty nothing is remembered, which
            // drops leading ones. "  Maple \t Leaf\n" becomes "Maple Leaf".
            pendingSpace = !cleaned.empty();
            continue;
        }
        if (*p < 0x20)
            continue;
        if (pendingSpace)
            cleaned += ' ';
        pendingSpace = false;
        cleaned += static_cast<char>(*p);
    }
    return cleaned;
}

// "Music for Piano" is refused, as " piano" begins at its last space; "Piano Sonata" has no "
// piano" and passes.
bool isRefusedSongTitle(const std::string &cleanedTitle) {
    std::string lower = lowerCase(cleanedTitle);
    if (lower == "piano" || lower == "untitled" || lower == "klavier")
        return true;
    // Also refuses a title without any space (both searches fail alike).
    return lower.find(" piano") == lower.rfind(' ');
}

// "Maple Leaf Rag" scores 14 + 2 spaces + 2 for mixed case = 18; "maple01" scores 7 - 2 = 5.
int songTitleScore(const std::string &text) {
    int score = static_cast<int>(text.size());
    bool upper = false;
    bool lower = false;
    for (char c : text) {
        // The test for 0 in the next branch is needed because strchr also finds the terminator,
        // which would count a NUL byte as punctuation.
        if (c >= '0' && c <= '9')
            score--;
        else if (c != 0 && std::strchr(".,!?;:'\"()-_ ", c) != nullptr)
            score++;
        upper = upper || (c >= 'A' && c <= 'Z');
        lower = lower || (c >= 'a' && c <= 'z');
    }
    return upper && lower ? score + 2 : score;
}

std::string titleRivalName(const std::string &playstring) {
    size_t separator = playstring.rfind('\\');
    if (separator == std::string::npos)
        separator = playstring.rfind('/');
    std::string name = separator == std::string::npos ? playstring : playstring.substr(separator + 1);
    if (name.empty())
        return playstring;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        const char *extension = name.c_str() + dot;
        for (const char *known : {".mid", ".smf", ".fil", ".esq"})
            if (strcasecmp(extension, known) == 0) {
                // extension points into name, so it must not be used once the name is cut; the
                // break sees to that.
                name.erase(dot);
                break;
            }
    }
    return name;
}

bool songTitleBeatsFileName(const std::string &cleanedTitle, const std::string &playstring) {
    // Refusal comes before scoring, since "untitled" with 8 points would otherwise beat a short
    // name such as "abc" with 3.
    if (isRefusedSongTitle(cleanedTitle))
        return false;
    // A tie goes to the title.
    return songTitleScore(cleanedTitle) >= songTitleScore(titleRivalName(playstring));
}
