// Splitting item file names.
#include "quastel/commands/item_name.h"

ItemName splitItemName(const char *name) {
    ItemName parts;
    parts.full = name != nullptr ? name : "";
    // Only the first colon splits, so later ones stay in the rest; without a colon the rest, and
    // with it folder, file name and extension, stays empty.
    size_t colon = parts.full.find(':');
    if (colon == std::string::npos) {
        parts.scheme = parts.full;
    } else {
        parts.scheme = parts.full.substr(0, colon);
        parts.rest = parts.full.substr(colon + 1);
    }
    // For "file:/music/a.b.ogg" the folder is "/music/", the file name "a.b.ogg" and the extension
    // "ogg", since both searches run from the end.
    size_t separator = parts.rest.find_last_of('/');
    if (separator != std::string::npos)
        parts.folder = parts.rest.substr(0, separator + 1);
    parts.fileName = separator == std::string::npos ? parts.rest : parts.rest.substr(separator + 1);
    size_t dot = parts.fileName.find_last_of('.');
    if (dot != std::string::npos)
        parts.extension = parts.fileName.substr(dot + 1);
    return parts;
}

std::string lastNameElement(const std::string &name) {
    size_t separator = name.find_last_of('/');
    return separator == std::string::npos ? name : name.substr(separator + 1);
}
