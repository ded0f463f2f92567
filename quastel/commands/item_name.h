// The parts of an item's file name: scheme, colon, rest. Local files have the scheme "file".
#pragma once

#include <string>

struct ItemName {
    std::string full;
    std::string scheme;    // before the first ":" (the whole name when it has none)
    std::string rest;      // after it
    std::string folder;    // the rest up to and with its last "/" ("" when it has none)
    std::string fileName;  // the rest after it
    std::string extension; // after the last "." of fileName ("" when it has none)

    bool isLocal() const { return scheme == "file"; }
    // The local path: the name without its first five characters.
    std::string localPath() const { return full.size() > 5 ? full.substr(5) : std::string(); }
};

// Splits a name; only "/" separates folders ("\" is a character of a file's name on Linux).
ItemName splitItemName(const char *name);

// The last element of the name split at "/".
std::string lastNameElement(const std::string &name);
