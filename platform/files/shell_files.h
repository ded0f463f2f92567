// Copying, moving and deleting whole files, as the shell does for the context commands, without
// ever losing one: a failed copy leaves an existing target as it was, and a move removes the
// source only after the whole file has reached the target.
#pragma once

#include "platform/platform_api.h"

namespace platform {

// Copies the regular file source to target, replacing a target file without asking. The copy is
// written beside the target and put in its place only when complete. False when source is not a
// regular file, when both name the same file, or when any step fails.
PLATFORM_API bool copyFile(const char *source, const char *target);

// Moves the regular file source to target; an existing target is never replaced (false). Across
// file systems the file is copied whole and synced before the source is removed; when the source
// cannot be removed the copy is taken back, so the file is in exactly one place afterwards.
PLATFORM_API bool moveFile(const char *source, const char *target);

// Deletes a regular file (never a folder).
PLATFORM_API bool deleteFile(const char *path);

} // namespace platform
