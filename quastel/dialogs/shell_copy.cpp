/*
 * Hands a file copy to the platform layer and returns its result unchanged.
 */
#include "quastel/dialogs/shell_copy.h"

#include "platform/files/shell_files.h"

bool shellCopy(const char *source, const char *target) {
    return platform::copyFile(source, target);
}
