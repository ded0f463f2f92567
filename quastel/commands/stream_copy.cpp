#include "quastel/commands/stream_copy.h"

#include "runtime/fileio.h"

bool streamCopy(const char *sourceName, const char *target) {
    FILE *source = FOPEN(sourceName, "rb");
    if (source == nullptr)
        return false;
    FILE *copy = FOPEN(target, "wb");
    if (copy == nullptr) {
        FCLOSE(source);
        return false;
    }
    char block[1024];
    bool whole = true;
    for (int read; whole && (read = FREAD(block, sizeof block, source)) > 0;)
        whole = FWRITE(block, read, copy) == read;
    FCLOSE(source);
    // A target that could not keep every byte is a failed copy, not a short file called a success.
    whole = FCLOSE(copy) == 0 && whole;
    return whole;
}
