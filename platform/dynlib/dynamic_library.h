// Dynamic libraries and the program's own location.
#pragma once

#include "platform/platform_api.h"

#include <string>

namespace platform {

// The operating system's handle of a loaded library (the dlopen handle on Linux).
using ModuleHandle = void *;

// Loads a library by absolute path; nullptr when it cannot be loaded (see lastLibraryError).
PLATFORM_API ModuleHandle loadLibrary(const char *path);

// Loads a library of the program's own: fileName in the folder of the library (or program) that
// holds address, by its full path, so no other folder can shadow it. nullptr when it cannot be
// loaded (see lastLibraryError).
PLATFORM_API ModuleHandle loadLibraryBeside(const void *address, const char *fileName);

// The handle of a library already in the process under that path or file name, without
// loading it; nullptr when it is not loaded. A handle from here must be given back with
// unloadLibrary like any other (it holds a reference), but the library stays loaded.
PLATFORM_API ModuleHandle findLoadedLibrary(const char *path);

PLATFORM_API void *findSymbol(ModuleHandle module, const char *name);
PLATFORM_API void unloadLibrary(ModuleHandle module);

// The system's text for the last failed load or lookup of this thread ("" when none).
PLATFORM_API std::string lastLibraryError();

// Full path of the running program file.
PLATFORM_API std::string programPath();

// The handle of the main program.
PLATFORM_API ModuleHandle programHandle();

// Full path of the library (or program) that contains the given code or data address.
PLATFORM_API std::string modulePathOf(const void *address);

} // namespace platform
