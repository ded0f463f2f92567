// Reading the catalogue's data files into tables.
#include "klavex/display/catalogue/catalogue_tables.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "klavex/display/catalogue/catalogue_files.h"
#include "klavex/display/console/display_codes.h"

// Turns the embedded text files into the lookup tables that the messages play from. catalogueFile
// finds a file's bytes by name, forEachLine and the small word parsers cut them up, and a parser
// for each format builds the entries. A malformed entry is dropped without a report and a missing
// file gives an empty table, so users have to check sizes before they index. catalogueTables runs
// all this once, on its first call, and afterwards hands out the same constant tables.
std::string_view catalogueFile(std::string_view name) {
    for (std::size_t i = 0; i < catalogueFileCount; ++i)
        if (name == catalogueFiles[i].name)
            return std::string_view(catalogueFiles[i].data, catalogueFiles[i].size);
    return {};
}

namespace {

// Calls line(text) for every line, without its CR/LF end.
template <typename Function> void forEachLine(std::string_view text, Function line) {
    // An empty text gives no call, and a final newline adds no extra line; "a\r\n\nb" gives "a",
    // an empty line and "b".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view current = text.substr(start, end - start);
        if (!current.empty() && current.back() == '\r')
            current.remove_suffix(1);
        line(current);
        start = end + 1;
    }
}

std::vector<std::string_view> splitWords(std::string_view line) {
    // The words are views into line, so they last only as long as the text itself; runs of blanks
    // and tabs give no empty words.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool parseInt(std::string_view word, int &value, int base = 10) {
    if (word.empty())
        return false;
    auto result = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The whole word has to be used up: 12 passes, while 12x and values beyond int do not. After
    // 12x value already holds 12, so callers must go by the answer.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// Exactly two hexadecimal digits (no sign).
bool parseByte(std::string_view word, uint8_t &value) {
    int number;
    // The digit test on the first character keeps out a minus sign, which parseInt alone would
    // accept in a word such as -5.
    if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
        !parseInt(word, number, 16))
        return false;
    value = static_cast<uint8_t>(number);
    return true;
}

bool isComment(std::string_view line) {
    // Blank lines count as comments. parseGlyphSets does not use this test, because # is a lit dot
    // there and its comments start with a semicolon.
    return line.empty() || line.front() == '#';
}

// A section heading "[name]" gives its name.
bool sectionName(std::string_view line, std::string_view &name) {
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    name = line.substr(1, line.size() - 2);
    return true;
}

} // namespace

std::vector<std::string> parseTextLines(std::string_view text) {
    std::vector<std::string> lines;
    forEachLine(text, [&](std::string_view line) {
        if (!isComment(line))
            lines.emplace_back(line);
    });
    return lines;
}

std::vector<Quotation> parseQuotations(std::string_view text) {
    std::vector<Quotation> quotations;
    forEachLine(text, [&](std::string_view line) {
        std::size_t tab = line.find('\t');
        // Lines without a tab, or with nothing before it, are skipped. The cut is at the first
        // tab, so later ones stay in the second part.
        if (tab == std::string_view::npos || tab == 0)
            return;
        quotations.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    });
    return quotations;
}

std::vector<NewYearDate> parseNewYearDates(std::string_view text) {
    std::vector<NewYearDate> dates;
    forEachLine(text, [&](std::string_view line) {
        if (isComment(line))
            return;
        auto words = splitWords(line);
        if (words.size() != 2)
            return;
        // A line such as "2000 2/5" gives year 2000, month 2 and day 5.
        std::size_t slash = words[1].find('/');
        NewYearDate date;
        if (slash == std::string_view::npos || !parseInt(words[0], date.year) ||
            !parseInt(words[1].substr(0, slash), date.month) ||
            !parseInt(words[1].substr(slash + 1), date.day))
            return;
        if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
            return;
        dates.push_back(date);
    });
    return dates;
}

GlyphSets parseGlyphSets(std::string_view text) {
    GlyphSets sets;
    // Stays null until the first heading, so rows before it are dropped.
    std::vector<GlyphBytes> *current = nullptr;
    std::vector<std::vector<std::string_view>> rows; // the rows of the block being read

    // Runs at each heading, blank line or semicolon line and at the end of the text. Drawings
    // stand side by side, so word g of all seven rows together makes glyph g.
    auto finishBlock = [&]() {
        // A block is seven rows with the same number of six-column drawings.
        if (current != nullptr && rows.size() == 7) {
            std::size_t count = rows[0].size();
            bool valid = count > 0;
            for (const auto &row : rows) {
                if (row.size() != count)
                    valid = false;
                for (std::string_view drawing : row)
                    if (drawing.size() != 6 || drawing.find_first_not_of("#.") != std::string_view::npos)
                        valid = false;
            }
            if (valid) {
                for (std::size_t g = 0; g < count; ++g) {
                    GlyphBytes glyph{};
                    // One byte per column, with the top row in bit 6 and the bottom row in bit 0:
                    // a column lit in the first and last rows gives 0x40 | 0x01 = 0x41.
                    for (int row = 0; row < 7; ++row)
                        for (int column = 0; column < 6; ++column)
                            if (rows[row][g][column] == '#')
                                glyph[column] |= static_cast<uint8_t>(0x40 >> row);
                    current->push_back(glyph);
                }
            }
        }
        rows.clear();
    };

    forEachLine(text, [&](std::string_view line) {
        std::string_view name;
        if (sectionName(line, name)) {
            // The pending block must be stored before current moves on, or it would land in the
            // new set. A repeated heading adds to the set it named before.
            finishBlock();
            current = &sets[std::string(name)];
        } else if (line.empty() || line.front() == ';') {
            finishBlock();
        } else {
            rows.push_back(splitWords(line));
        }
    });
    // Stores a last block that no blank line follows.
    finishBlock();
    return sets;
}

void parseScripts(std::string_view text, CatalogueTables &tables) {
    using namespace SuperscanCode;
    std::string section;
    forEachLine(text, [&](std::string_view line) {
        std::string_view name;
        if (sectionName(line, name)) {
            section = std::string(name);
            return;
        }
        if (isComment(line))
            return;
        auto words = splitWords(line);
        if (section == "arcade") {
            ArcadeStep step;
            // A line with a wrong word count or an unreadable word adds nothing; the arcade
            // animation then refuses to play, as its script is not 20 steps long.
            if (words.size() == 4 && parseInt(words[0], step.position) &&
                parseByte(words[1], step.bytes[0]) && parseByte(words[2], step.bytes[1]) &&
                parseByte(words[3], step.bytes[2]))
                tables.arcadeScript.push_back(step);
        } else if (section == "flock") {
            FlockStep step;
            if (words.size() == 3 && parseInt(words[0], step.offset) && parseByte(words[1], step.bytes[0]) &&
                parseByte(words[2], step.bytes[1]))
                tables.flockScript.push_back(step);
        } else if (section == "pendulum") {
            for (std::string_view word : words) {
                int picture;
                // Numbers out of range are left out, because the pendulums animation uses these as
                // indexes into its eight pictures.
                if (parseInt(word, picture) && picture >= 0 && picture < 8)
                    tables.pendulumScript.push_back(picture);
            }
        } else if (section == "bounce") {
            for (std::string_view word : words) {
                uint8_t byte;
                int frames;
                // The named words are tried before the hexadecimal bytes. w12 becomes twelve zero
                // bytes, one per frame of waiting; a count outside 1 to 999 and words of no known
                // form are skipped.
                if (word == "D")
                    tables.bounceScript.push_back(ROLL_DOWN);
                else if (word == "U")
                    tables.bounceScript.push_back(ROLL_UP);
                else if (word == "S")
                    tables.bounceScript.push_back(' ');
                else if (word == "ROLL_HIDE")
                    tables.bounceScript.push_back(ROLL_HIDE);
                else if (word.size() > 1 && word[0] == 'w' && parseInt(word.substr(1), frames) &&
                         frames > 0 && frames < 1000)
                    tables.bounceScript.insert(tables.bounceScript.end(), frames, 0);
                else if (parseByte(word, byte))
                    tables.bounceScript.push_back(byte);
            }
        }
    });
}

const std::vector<GlyphBytes> &CatalogueTables::glyphs(std::string_view name) const {
    // An unknown name gives a reference to this shared empty set, so the caller sees size 0 and
    // needs no null test.
    static const std::vector<GlyphBytes> none;
    auto found = glyphSets.find(name);
    return found == glyphSets.end() ? none : found->second;
}

const NewYearDate *CatalogueTables::newYear(int year) const {
    for (const NewYearDate &date : newYearDates)
        if (date.year == year)
            return &date;
    return nullptr;
}

const CatalogueTables &catalogueTables() {
    // A function-local static is built once even when several threads make the first call
    // together. It is constant and stays until the program ends, which is what lets the animations
    // keep pointers into it.
    static const CatalogueTables tables = [] {
        CatalogueTables loaded;
        loaded.policeJokes = parseTextLines(catalogueFile("police_jokes.txt"));
        loaded.zodiacAnimals = parseTextLines(catalogueFile("zodiac_animals.txt"));
        loaded.newYearDates = parseNewYearDates(catalogueFile("chinese_new_year.txt"));
        loaded.quotations = parseQuotations(catalogueFile("quotations.txt"));
        loaded.lotteryNumbers = parseTextLines(catalogueFile("lottery_numbers.txt"));
        loaded.moonLandingLines = parseTextLines(catalogueFile("moon_landing.txt"));
        loaded.bandleaderLines = parseTextLines(catalogueFile("bandleader.txt"));
        loaded.glyphSets = parseGlyphSets(catalogueFile("glyphs.txt"));
        parseScripts(catalogueFile("scripts.txt"), loaded);
        return loaded;
    }();
    return tables;
}
