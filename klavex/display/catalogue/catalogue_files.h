// The catalogue's data files (the folder data/), compiled into the component.
#pragma once

#include <cstddef>
#include <string_view>

struct CatalogueFile {
    const char *name; // file name, e.g. "quotations.txt"
    const char *data;
    std::size_t size;
};

// Defined by the generated source that embeds data/.
extern const CatalogueFile catalogueFiles[];
extern const std::size_t catalogueFileCount;

// The content of the named data file, or an empty view when there is none.
std::string_view catalogueFile(std::string_view name);
