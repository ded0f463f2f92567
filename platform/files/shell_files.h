// Copying, moving and deleting whole files, as the shell does for the context commands, without
// ever losing one: a file gets its name only once it is whole and on the disk (no part-file is
// left by an interrupted copy), a failed copy leaves an existing target as it was, and a move
// removes the source only after the whole file and its folder entry have reached the disk.
// Paths go to the kernel as given, so ".." after a symbolic link means what the kernel means.
#pragma once

#include "platform/platform_api.h"

namespace platform {

// Copies the content of source (a regular file, or a link to one) to target, replacing a target
// file without asking. False when source is not a regular file, when both name the same file,
// when target is a folder, or when any step fails; the target is then as it was.
PLATFORM_API bool copyFile(const char *source, const char *target);

// As copyFile, but an existing target (file, folder or link) is never replaced (false).
PLATFORM_API bool copyToNewFile(const char *source, const char *target);

// Moves the regular file source to target; an existing target is never replaced (false), also
// on file systems without exclusive renames or links (FAT, exFAT). Across file systems the file
// is copied whole with its modification time and permission bits, and the source goes only when
// the copy is on the disk; when the source cannot be removed the copy is taken back, so the file
// is in exactly one place afterwards. A symbolic link moves as a link that names the same file.
PLATFORM_API bool moveFile(const char *source, const char *target);

// Deletes a regular file, or a symbolic link to one (the link, not what it names); never a folder.
PLATFORM_API bool deleteFile(const char *path);

} // namespace platform
