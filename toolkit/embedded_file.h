// Data files built into the library (skin images and colours, icons): each a name and its bytes.
// A table of them ends with an entry whose name is null.
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const char *name;
    const unsigned char *data;
    std::size_t size;
};

// The file of that name in table, or null.
const EmbeddedFile *findEmbeddedFile(const EmbeddedFile *table, const char *name);
