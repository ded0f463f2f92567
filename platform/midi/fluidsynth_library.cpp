// FluidSynth loaded on first use, by the soname the program was built against.
#include "platform/midi/fluidsynth_library.h"

#include "platform/dynlib/system_library.h"

#include <mutex>

namespace platform {

const FluidSynthLibrary *fluidSynthLibrary(std::string &errorText) {
    static std::once_flag loadOnce;
    static FluidSynthLibrary library;
    static bool loaded = false;
    static std::string failure;
    std::call_once(loadOnce, [] {
        ModuleHandle module = loadSystemLibrary("libfluidsynth.so.3");
        if (module == nullptr) {
            failure = "FluidSynth cannot be loaded: " + lastLibraryError();
            return;
        }
        std::string missing;
        bool bound = true;
#define PLATFORM_FLUIDSYNTH_BIND(name) bound = bindFunction(module, #name, library.name, missing) && bound;
        PLATFORM_FLUIDSYNTH_FUNCTIONS(PLATFORM_FLUIDSYNTH_BIND)
#undef PLATFORM_FLUIDSYNTH_BIND
        if (!bound) {
            failure = "FluidSynth lacks the function " + missing;
            return;
        }
        loaded = true; // the library stays loaded for the rest of the process
    });
    if (!loaded) {
        errorText = failure;
        return nullptr;
    }
    return &library;
}

} // namespace platform
