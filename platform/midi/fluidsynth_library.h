// FluidSynth's functions, loaded from the installed library when the built-in synthesizer first
// makes a synthesizer: a run that plays no band note never loads FluidSynth nor the audio
// libraries it brings (PulseAudio, JACK, GLib).
#pragma once

#include <fluidsynth.h>
#include <string>

namespace platform {

// Names each FluidSynth function once, for two expansions: the struct below turns the list into
// typed pointers, and fluidSynthLibrary turns it into lookups by the same name. A function added
// here therefore gets both its pointer and its binding. The spelling must be the exact exported
// name, since the macro argument also becomes the lookup string, and one name the installed
// library lacks makes the whole load fail.
#define PLATFORM_FLUIDSYNTH_FUNCTIONS(FUNCTION)                                                              \
    FUNCTION(fluid_set_log_function)                                                                         \
    FUNCTION(new_fluid_settings)                                                                             \
    FUNCTION(delete_fluid_settings)                                                                          \
    FUNCTION(fluid_settings_setint)                                                                          \
    FUNCTION(fluid_settings_setnum)                                                                          \
    FUNCTION(new_fluid_synth)                                                                                \
    FUNCTION(delete_fluid_synth)                                                                             \
    FUNCTION(fluid_synth_sfload)                                                                             \
    FUNCTION(fluid_synth_get_sfont)                                                                          \
    FUNCTION(fluid_synth_add_sfont)                                                                          \
    FUNCTION(fluid_synth_remove_sfont)                                                                       \
    FUNCTION(fluid_synth_write_float)                                                                        \
    FUNCTION(fluid_synth_get_active_voice_count)                                                             \
    FUNCTION(fluid_synth_noteon)                                                                             \
    FUNCTION(fluid_synth_noteoff)                                                                            \
    FUNCTION(fluid_synth_key_pressure)                                                                       \
    FUNCTION(fluid_synth_cc)                                                                                 \
    FUNCTION(fluid_synth_program_change)                                                                     \
    FUNCTION(fluid_synth_channel_pressure)                                                                   \
    FUNCTION(fluid_synth_pitch_bend)                                                                         \
    FUNCTION(fluid_synth_sysex)                                                                              \
    FUNCTION(fluid_synth_all_notes_off)                                                                      \
    FUNCTION(fluid_synth_system_reset)

// The pointers start null and are filled in by fluidSynthLibrary, which hands out the struct only
// after every name has been bound. A caller with a non-null library can therefore call through any
// member without testing it.
struct FluidSynthLibrary {
// decltype takes the type from fluidsynth.h without using the function, so the program needs no
// link to the library. The leading :: picks the global function, because the member has the same
// name: new_fluid_synth gives decltype(&::new_fluid_synth) new_fluid_synth = nullptr.
#define PLATFORM_FLUIDSYNTH_POINTER(name) decltype(&::name) name = nullptr;
    PLATFORM_FLUIDSYNTH_FUNCTIONS(PLATFORM_FLUIDSYNTH_POINTER)
#undef PLATFORM_FLUIDSYNTH_POINTER
};

// The library, loaded on the first call; null when it cannot be (errorText says why).
const FluidSynthLibrary *fluidSynthLibrary(std::string &errorText);

} // namespace platform
