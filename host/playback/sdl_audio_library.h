// SDL2's audio functions, loaded from the installed library when the sound card is first opened:
// runs that render to a file or print song information never load SDL2 and what it brings.
#pragma once

#include <SDL.h>
#include <string>

namespace host {

#define HOST_SDL_AUDIO_FUNCTIONS(FUNCTION)                                                                   \
    FUNCTION(SDL_GetVersion)                                                                                 \
    FUNCTION(SDL_GetError)                                                                                   \
    FUNCTION(SDL_TLSCleanup)                                                                                 \
    FUNCTION(SDL_InitSubSystem)                                                                              \
    FUNCTION(SDL_QuitSubSystem)                                                                              \
    FUNCTION(SDL_OpenAudioDevice)                                                                            \
    FUNCTION(SDL_CloseAudioDevice)                                                                           \
    FUNCTION(SDL_PauseAudioDevice)                                                                           \
    FUNCTION(SDL_QueueAudio)                                                                                 \
    FUNCTION(SDL_GetQueuedAudioSize)                                                                         \
    FUNCTION(SDL_ClearQueuedAudio)                                                                           \
    FUNCTION(SDL_Delay)

struct SdlAudioLibrary {
#define HOST_SDL_AUDIO_POINTER(name) decltype(&::name) name = nullptr;
    HOST_SDL_AUDIO_FUNCTIONS(HOST_SDL_AUDIO_POINTER)
#undef HOST_SDL_AUDIO_POINTER
    // ALSA's handler for its own diagnostics (null when ALSA is not installed).
    int (*snd_lib_error_set_handler)(void (*handler)(const char *, int, const char *, int, const char *,
                                                     ...)) = nullptr;
};

// The library, loaded on the first call; null when it cannot be (errorText says why).
const SdlAudioLibrary *sdlAudioLibrary(std::string &errorText);

// "SDL 2.26.5" of the installed library, or "SDL (not installed)".
std::string sdlVersionText();

} // namespace host
