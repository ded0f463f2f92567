// Raw file handles: whole-file reads for the song readers and byte-exact writes.
#pragma once

#include "platform/platform_api.h"

#include <cstdint>

namespace platform {

using FileHandle = intptr_t;
inline constexpr FileHandle INVALID_FILE_HANDLE = -1;

// Opens an existing file for reading; others may read it at the same time.
// Returns INVALID_FILE_HANDLE on failure.
PLATFORM_API FileHandle openForRead(const char *path);

// Creates or truncates a file for writing.
PLATFORM_API FileHandle openForWrite(const char *path);

// Succeed (true) only when exactly count bytes were transferred.
PLATFORM_API bool readExact(FileHandle handle, void *buffer, uint32_t count);
PLATFORM_API bool writeExact(FileHandle handle, const void *buffer, uint32_t count);

// Positions from the start of the file.
PLATFORM_API bool seekTo(FileHandle handle, uint32_t offset);

// Size in bytes; files of 4 GiB or more report 0xFFFFFFFF.
PLATFORM_API uint32_t fileSize(FileHandle handle);

PLATFORM_API bool flushFile(FileHandle handle);
PLATFORM_API void closeFile(FileHandle handle);

} // namespace platform
