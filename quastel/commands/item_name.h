// The parts of an item's file name: scheme, colon, rest. Local files have the scheme "file".
#pragma once

#include <string>

struct ItemName {
    std::string full;
    std::string scheme;    // before the first ":" (the whole name when it has none)
    std::string rest;      // after it
    std::string folder;    // the rest up to and with its last separator ("" when it has none)
    std::string fileName;  // the rest after that separator
    std::string extension; // after the last "." of fileName ("" when it has none)

    bool isLocal() const { return scheme == "file"; }
    // The local path: the name without its first five characters.
    std::string localPath() const { return full.size() > 5 ? full.substr(5) : std::string(); }
};

// Splits a name; separators are "\" and "/" (both end a folder part).
ItemName splitItemName(const char *name);

// The last element of the name split at "\" and "/".
std::string lastNameElement(const std::string &name);
