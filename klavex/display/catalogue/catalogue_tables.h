// The catalogue's data tables, read from its embedded data files: texts, dates, glyph sets and
// motion scripts. The parsers check every line; a line they cannot read is left out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "klavex/display/composer/led_output.h"

struct Quotation {
    std::string text;
    std::string author; // may be empty
};

struct NewYearDate {
    int year;
    int month;
    int day;
};

// One step of the arcade figure: a cursor position and three bytes (0 a one-frame wait).
struct ArcadeStep {
    int position;
    uint8_t bytes[3];
};

// One entry of the flock script: a position offset and two bytes.
struct FlockStep {
    int offset;
    uint8_t bytes[2];
};

using GlyphSets = std::map<std::string, std::vector<GlyphBytes>, std::less<>>;

struct CatalogueTables {
    std::vector<std::string> policeJokes;
    std::vector<std::string> zodiacAnimals;
    std::vector<NewYearDate> newYearDates;
    std::vector<Quotation> quotations;
    std::vector<std::string> lotteryNumbers;
    std::vector<std::string> moonLandingLines; // four lines, then the speaker's line
    std::vector<std::string> bandleaderLines;  // "JUST LIKE ON" and the bandleader's name
    GlyphSets glyphSets;
    std::vector<ArcadeStep> arcadeScript;
    std::vector<uint8_t> bounceScript; // the codes of one bounce, waits as zero bytes
    std::vector<FlockStep> flockScript;
    std::vector<int> pendulumScript; // picture numbers

    // The named glyph set, or an empty one.
    const std::vector<GlyphBytes> &glyphs(std::string_view name) const;
    // The New Year date of a year, or null.
    const NewYearDate *newYear(int year) const;
};

// The tables of the embedded data files, read on first use.
const CatalogueTables &catalogueTables();

// --- Parsers ---
// Lines without their line ends; empty lines and lines starting with "#" are left out.
std::vector<std::string> parseTextLines(std::string_view text);
// "<quotation>\t<author>" per line (the author may be empty).
std::vector<Quotation> parseQuotations(std::string_view text);
// "<year> <month>/<day>" per line.
std::vector<NewYearDate> parseNewYearDates(std::string_view text);
// Sections "[name]" of glyph drawings: seven rows per glyph, six columns of "#" (lit) or "."
// (dark); a row may hold several glyphs separated by spaces; a blank line or a comment (";")
// ends a block.
GlyphSets parseGlyphSets(std::string_view text);
// Sections "[arcade]", "[bounce]", "[flock]", "[pendulum]" of the motion scripts.
void parseScripts(std::string_view text, CatalogueTables &tables);
