// Installed system libraries loaded on first use: the large libraries that only some runs need
// (the synthesizer, the sound card) are loaded when first needed instead of with the program, so
// a run that prints song information or renders a file does not pay for them at start-up.
#pragma once

#include "platform/dynlib/dynamic_library.h"

#include <string>

namespace platform {

// Loads an installed library by its versioned file name (its soname, such as "libSDL2-2.0.so.0")
// through the system's library search, as the program's own dependencies are found; a library
// already loaded is shared. nullptr when it cannot be loaded (see lastLibraryError).
PLATFORM_API ModuleHandle loadSystemLibrary(const char *soname);

// Looks up one function of a loaded library into function; when it is missing, the first missing
// name is kept in missing.
template <typename Function>
bool bindFunction(ModuleHandle library, const char *name, Function *&function, std::string &missing) {
    function = reinterpret_cast<Function *>(findSymbol(library, name));
    if (function == nullptr && missing.empty())
        missing = name;
    return function != nullptr;
}

} // namespace platform
