// Result codes of the renderer's surface operations, named as the display driver's error table
// names them, and the report that writes a failed step to the debugger output.
#pragma once

enum class RenderResult {
    ok,
    generic,            // something failed that has no closer code
    outOfMemory,        // a surface of a valid size could not be made
    invalidParams,      // a size below 1 or no window to draw into
    invalidPixelFormat, // a depth other than 16, 24 and 32 bits
    invalidRect,        // a rectangle outside its surface
    invalidObject,      // a surface that does not exist
    notInitialized,     // no window system runs
    surfaceLost,        // the surface's pixels are gone until it is restored
    cantLockSurface,    // the pixels could not be reached
    unsupported,
};

// The result's name as the error table spells it ("DDERR_OUTOFMEMORY"), or "Unknown Error" for a
// value that is not a failure code.
const char *directDrawErrorName(RenderResult result);

// False for success. For a failure other than a lost surface writes "<what> (<error name>)" to the
// debugger output (at most 1,024 characters); true for every failure.
bool reportDirectDrawError(RenderResult result, const char *what);
