// Rules for the titles that event songs carry in their files: cleaning, refusal and scoring.
#pragma once

#include <string>

// The title with leading blanks (space, CR, LF, tab) skipped, other control bytes dropped and
// every run of blanks between words turned into one space; trailing blanks go too.
std::string cleanSongTitle(const char *title);

// true when a cleaned title says nothing about the piece: "piano", "untitled", "klavier" (any
// case), a single word, or a title whose last word starts with "piano".
bool isRefusedSongTitle(const std::string &cleanedTitle);

// length - decimal digits + punctuation and spaces + 2 when both upper- and lower-case letters occur.
int songTitleScore(const std::string &text);

// The file-name part of a playstring that a title competes with: the text after the last '\'
// (or, without one, the last '/'), without a ".mid", ".smf", ".fil" or ".esq" extension. The
// whole playstring when that part is empty.
std::string titleRivalName(const std::string &playstring);

// true when the title of an event song should be shown in place of its file name.
bool songTitleBeatsFileName(const std::string &cleanedTitle, const std::string &playstring);
