// SDL2 loaded on first use, by the soname the program was built against.
#include "host/playback/sdl_audio_library.h"

#include "platform/dynlib/system_library.h"

#include <mutex>

namespace host {

const SdlAudioLibrary *sdlAudioLibrary(std::string &errorText) {
    static std::once_flag loadOnce;
    static SdlAudioLibrary library;
    static bool loaded = false;
    static std::string failure;
    std::call_once(loadOnce, [] {
        platform::ModuleHandle module = platform::loadSystemLibrary("libSDL2-2.0.so.0");
        if (module == nullptr) {
            failure = "SDL2 cannot be loaded: " + platform::lastLibraryError();
            return;
        }
        std::string missing;
        bool bound = true;
#define HOST_SDL_AUDIO_BIND(name)                                                                            \
    bound = platform::bindFunction(module, #name, library.name, missing) && bound;
        HOST_SDL_AUDIO_FUNCTIONS(HOST_SDL_AUDIO_BIND)
#undef HOST_SDL_AUDIO_BIND
        if (!bound) {
            failure = "SDL2 lacks the function " + missing;
            return;
        }
        // SDL's ALSA driver loads the same library, so a handler set here is the one it uses.
        if (platform::ModuleHandle alsa = platform::loadSystemLibrary("libasound.so.2")) {
            std::string alsaMissing;
            platform::bindFunction(alsa, "snd_lib_error_set_handler", library.snd_lib_error_set_handler,
                                   alsaMissing);
        }
        loaded = true; // the libraries stay loaded for the rest of the process
    });
    if (!loaded) {
        errorText = failure;
        return nullptr;
    }
    return &library;
}

std::string sdlVersionText() {
    std::string errorText;
    const SdlAudioLibrary *sdl = sdlAudioLibrary(errorText);
    if (sdl == nullptr)
        return "SDL (not installed)";
    SDL_version version{};
    sdl->SDL_GetVersion(&version);
    return "SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

} // namespace host
