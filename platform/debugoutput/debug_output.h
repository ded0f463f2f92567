// Debugger output: diagnostic text for developers, never for the user.
#pragma once

#include "platform/platform_api.h"

namespace platform {

// Writes text as it stands (callers add their own line breaks): appended to the file named by
// STUDIO_DEBUG_LOG, or to stderr when STUDIO_DEBUG=1, else dropped. A capture installed by a
// test receives it instead.
PLATFORM_API void debugOutput(const char *text);

using DebugOutputCapture = void (*)(const char *text, void *context);

// Tests: route debugger output to a function (nullptr restores the normal routing).
PLATFORM_API void setDebugOutputCapture(DebugOutputCapture capture, void *context);

// Stops in an attached debugger (a trap when one is attached, nothing otherwise).
PLATFORM_API void breakIntoDebugger();

} // namespace platform
