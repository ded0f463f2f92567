// The companion text file of a Pianocorder song: which file and line describe the song, and
// how that line is repaired and split into its fields.
#pragma once

#include <cstdint>
#include <string>

// The companion file of a song and the line in it. For "/rolls/Ragtime12.pc" that is
// "/rolls/Ragtime.txt", line 12; without digits before the extension, line 0.
struct CompanionLocation {
    std::string path;
    uint64_t line = 0;
};

// false when the song's file name has no extension (no '.' after the last folder separator).
// A line number too large for 64 bits saturates; reading then stops at the file's last line.
bool companionLocationOf(const std::string &songPath, CompanionLocation &location);

// Cuts the line at the first carriage return and the first line feed, turns the UTF-8 forms of
// the accented letters the song lists use into their single Windows-1252 bytes (r-caron becomes
// "r"), and replaces every remaining run of two or more bytes with the high bit set by one ".".
std::string repairCompanionLine(const std::string &line);

// The fields of a repaired line "title|composer|pianist|source roll". A field is present when
// the line reaches it, even if it is empty.
struct CompanionFields {
    std::string title;
    std::string composer;
    std::string pianist;
    std::string sourceRoll;
    bool hasComposer = false;
    bool hasPianist = false;
    bool hasSourceRoll = false;
};

// The title ends at the first '|' or '@'. At an '@' the text from '@' to the next '|' is dropped,
// except for songs whose file name holds "j1-": their title is the text after the '@' up to the
// first '(' or '|'.
CompanionFields splitCompanionLine(const std::string &line, bool j1Song);

// A file in the folder of `path` whose name equals path's file name without regard to case
// (collections copied from DOS carry names such as ROLLS.TXT); the first such name in sorted
// order, or empty when there is none.
std::string fileNamedIgnoringCase(const std::string &path);

// Reads line `line` (counted from 0) of a text file into `text`, at most 1023 bytes of it. The
// file is `path` when it opens, else the one fileNamedIgnoringCase finds. false when no such
// file opens or it has fewer lines.
bool readCompanionLine(const std::string &path, uint64_t line, std::string &text);
