// Copying a stream (any name the runtime's file functions open, such as an "http" item) into a
// local file, in blocks of 1,024 bytes.
#pragma once

// False when either side cannot be opened, or when the target does not take every byte.
bool streamCopy(const char *sourceName, const char *target);
