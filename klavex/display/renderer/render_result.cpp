/*
 * Names the failure codes and turns a result into a yes-or-no answer, so that drawing code can
 * report a failed step and leave in one condition.
 */
#include "klavex/display/renderer/render_result.h"

#include <cstdio>

#include "platform/debugoutput/debug_output.h"

const char *directDrawErrorName(RenderResult result) {
    switch (result) {
    case RenderResult::generic:
        return "DDERR_GENERIC";
    case RenderResult::outOfMemory:
        return "DDERR_OUTOFMEMORY";
    case RenderResult::invalidParams:
        return "DDERR_INVALIDPARAMS";
    case RenderResult::invalidPixelFormat:
        return "DDERR_INVALIDPIXELFORMAT";
    case RenderResult::invalidRect:
        return "DDERR_INVALIDRECT";
    case RenderResult::invalidObject:
        return "DDERR_INVALIDOBJECT";
    case RenderResult::notInitialized:
        return "DDERR_NOTINITIALIZED";
    case RenderResult::surfaceLost:
        return "DDERR_SURFACELOST";
    case RenderResult::cantLockSurface:
        return "DDERR_CANTLOCKSURFACE";
    case RenderResult::unsupported:
        return "DDERR_UNSUPPORTED";
    default:
        return "Unknown Error";
    }
}

bool reportDirectDrawError(RenderResult result, const char *what) {
    if (result == RenderResult::ok)
        return false;
    // A lost surface is still a failure to the caller, but goes unprinted, since drawing can
    // resume once it is restored.
    if (result != RenderResult::surfaceLost) {
        char line[1024];
        // A null what prints as nothing before the bracket; snprintf cuts longer text to 1,023
        // characters and a terminator.
        std::snprintf(line, sizeof line, "%s (%s)", what != nullptr ? what : "", directDrawErrorName(result));
        platform::debugOutput(line);
    }
    return true;
}
