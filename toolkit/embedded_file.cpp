/*
 * Finds a file by its exact, case-sensitive name; the scan relies on the table's closing null name
 * to stop.
 */
#include "toolkit/embedded_file.h"

#include <cstring>

const EmbeddedFile *findEmbeddedFile(const EmbeddedFile *table, const char *name) {
    if (table == nullptr || name == nullptr)
        return nullptr;
    for (const EmbeddedFile *file = table; file->name != nullptr; file++)
        if (std::strcmp(file->name, name) == 0)
            return file;
    return nullptr;
}
