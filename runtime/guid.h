// Text forms of GUIDs.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/runtime_string.h"

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case, 38 characters.
String guidToString(const GUID &guid);
// Writes the same text into buffer (at least 39 bytes); answers buffer.
char *guidToString(const GUID &guid, char *buffer, int size);
// A GUID text, "guid:{...}", a named GUID ("guid:pl" ...) or "@all@"; INVALID_GUID otherwise.
GUID nameToGuid(const char *text);
