// The built-in synthesizer through FluidSynth (loaded when first needed): no audio driver, no
// threads, rendered on demand.
#include "platform/midi/builtin_synth.h"

#include "platform/debugoutput/debug_output.h"
#include "platform/midi/fluidsynth_library.h"
#include "platform/midi/held_synth_messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <strings.h>
#include <system_error>

namespace platform {
namespace {

constexpr const char *DEFAULT_FONT = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr const char *PACKAGED_FONTS[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
};
constexpr const char *FONT_FOLDERS[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};

bool isFile(const std::string &path) {
    std::error_code code;
    return std::filesystem::is_regular_file(path, code);
}

// A SoundFont 2 file by its header: a RIFF file of form "sfbk". Read here rather than through
// FluidSynth, whose check leaks memory on a RIFF file of another form.
bool hasSoundFontHeader(const std::string &path) {
    char header[12] = {};
    std::ifstream file(path, std::ios::binary);
    return isFile(path) && file.read(header, sizeof header) && std::memcmp(header, "RIFF", 4) == 0 &&
           std::memcmp(header + 8, "sfbk", 4) == 0;
}

// The process's one synthesizer. Every call holds the lock: the messages come from the playback
// thread and, for a reset, from another host thread, while FluidSynth's own locking is off.
//
// A song's synthesizer rests until the first note: until then nothing is made (no FluidSynth
// synthesizer, no sound font loaded) and render gives silence without FluidSynth; the messages
// are held with their places in the silence. It rests again once it has fallen silent. Waking, it
// plays the held messages back with the silence between them, so every sample after that is the
// one it would have made had it rendered all along; a song that never plays a note costs nothing.
class SynthEngine {
  public:
    ~SynthEngine() { destroy(); }

    void configure(const std::string &soundFont, int sampleRate) {
        std::lock_guard<std::mutex> hold(lock);
        wantedFont = soundFont;
        wantedRate = sampleRate > 0 ? sampleRate : 48000;
    }

    bool open(std::string &errorText) {
        std::lock_guard<std::mutex> hold(lock);
        if (inUse) {
            errorText = "The built-in synthesizer is already playing a song";
            return false;
        }
        std::string font = wantedFont;
        if (font.empty()) {
            std::vector<std::string> candidates = soundFontCandidates();
            if (candidates.empty()) {
                errorText = "No General MIDI sound font is installed for the built-in synthesizer "
                            "(install timgm6mb-soundfont, or set SynthSoundFont to a .sf2 file)";
                return false;
            }
            font = candidates.front();
        }
        // The font is loaded at the first note; what can be told without loading it is told now.
        if (!hasSoundFontHeader(font)) {
            errorText = "The built-in synthesizer cannot load the sound font " + font;
            return false;
        }
        if (synth != nullptr && (font != loadedFont || wantedRate != loadedRate))
            destroy();
        songFont = font;
        songRate = wantedRate;
        freshNeeded = true;
        awake = false;
        failed = false;
        held.clear();
        inUse = true;
        return true;
    }

    void close() {
        std::lock_guard<std::mutex> hold(lock);
        if (synth != nullptr && awake)
            fluid->fluid_synth_system_reset(synth);
        awake = false;
        held.clear();
        inUse = false;
    }

    void sendShort(uint32_t packed) {
        std::lock_guard<std::mutex> hold(lock);
        if (!awake) {
            auto status = static_cast<uint8_t>(packed & 0xF0);
            bool sounding = status == 0x90 && ((packed >> 16) & 0x7F) != 0;
            if (!sounding && !held.full()) {
                held.addShort(packed);
                return;
            }
            if (!wake())
                return;
        }
        play(packed);
    }

    // A system-exclusive message goes in without its 0xF0 and 0xF7; other long messages are
    // ignored.
    void sendLong(const uint8_t *bytes, size_t length) {
        if (length < 2 || bytes[0] != 0xF0 || bytes[length - 1] != 0xF7)
            return;
        std::lock_guard<std::mutex> hold(lock);
        if (!awake && !held.full()) {
            held.addSystemExclusive(bytes, length);
            return;
        }
        if (awake || wake())
            playSystemExclusive(bytes, length);
    }

    void reset() {
        std::lock_guard<std::mutex> hold(lock);
        if (!awake && !held.full()) {
            held.addReset();
            return;
        }
        if (awake || wake())
            playReset();
    }

    bool render(float *left, float *right, int sampleFrames) {
        std::lock_guard<std::mutex> hold(lock);
        if (!awake) {
            held.addSilence(sampleFrames);
            return false;
        }
        renderPieces(left, right, sampleFrames);
        restIfSilent(left, right, sampleFrames);
        return true;
    }

  private:
    // Below this level on both channels a sample gives 0 in 16 bits at any gain the settings
    // allow (400 %); FluidSynth's reverb keeps a noise far below it.
    static constexpr float SILENT_LEVEL = 1e-6f;
    // Silent this long with no voice left, the synthesizer rests: longer than the chorus delays
    // and the reverb's first echoes, so nothing is still on its way out.
    static constexpr double SECONDS_BEFORE_REST = 0.1;

    void renderPieces(float *left, float *right, int sampleFrames) {
        // FluidSynth renders at most a few thousand frames per call comfortably; larger blocks are
        // cut into pieces so the call never fails on length.
        constexpr int PIECE = 4096;
        for (int done = 0; done < sampleFrames; done += PIECE) {
            int length = std::min(PIECE, sampleFrames - done);
            fluid->fluid_synth_write_float(synth, length, left + done, 0, 1, right + done, 0, 1);
        }
    }

    void restIfSilent(const float *left, const float *right, int sampleFrames) {
        if (fluid->fluid_synth_get_active_voice_count(synth) > 0) {
            silentFrames = 0;
            return;
        }
        for (int i = 0; i < sampleFrames; i++)
            if (std::fabs(left[i]) >= SILENT_LEVEL || std::fabs(right[i]) >= SILENT_LEVEL) {
                silentFrames = 0;
                return;
            }
        silentFrames += static_cast<uint64_t>(sampleFrames);
        if (static_cast<double>(silentFrames) >= SECONDS_BEFORE_REST * loadedRate) {
            awake = false;
            held.clear();
        }
    }

    // Makes the song's synthesizer when it has none yet, then brings it to the present: the held
    // messages with the silence before each. False when it cannot start (the song stays silent).
    bool wake() {
        if (failed)
            return false;
        if (freshNeeded) {
            std::string errorText;
            bool made = synth == nullptr ? create(songFont, errorText) : renew(errorText);
            if (!made) {
                debugOutput(("built-in synthesizer: " + errorText + "\n").c_str());
                failed = true;
                held.clear();
                return false;
            }
            freshNeeded = false;
        }
        awake = true;
        silentFrames = 0;
        held.playBack(
            [this](uint64_t frames) {
                while (frames > 0) {
                    int length = static_cast<int>(std::min<uint64_t>(frames, SCRATCH_FRAMES));
                    renderPieces(scratchLeft, scratchRight, length);
                    frames -= static_cast<uint64_t>(length);
                }
            },
            [this](const HeldSynthMessages::Message &message) {
                switch (message.kind) {
                case HeldSynthMessages::Kind::shortMessage:
                    play(message.packed);
                    break;
                case HeldSynthMessages::Kind::systemExclusive:
                    playSystemExclusive(message.bytes.data(), message.bytes.size());
                    break;
                case HeldSynthMessages::Kind::reset:
                    playReset();
                    break;
                }
            });
        return true;
    }

    void play(uint32_t packed) {
        auto status = static_cast<uint8_t>(packed & 0xFF);
        int data1 = static_cast<int>((packed >> 8) & 0x7F);
        int data2 = static_cast<int>((packed >> 16) & 0x7F);
        int channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80:
            fluid->fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0x90:
            if (data2 == 0)
                fluid->fluid_synth_noteoff(synth, channel, data1);
            else
                fluid->fluid_synth_noteon(synth, channel, data1, data2);
            break;
        case 0xA0:
            fluid->fluid_synth_key_pressure(synth, channel, data1, data2);
            break;
        case 0xB0:
            fluid->fluid_synth_cc(synth, channel, data1, data2);
            break;
        case 0xC0:
            fluid->fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0:
            fluid->fluid_synth_channel_pressure(synth, channel, data1);
            break;
        case 0xE0:
            fluid->fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7);
            break;
        default:
            if (status == 0xFF)
                fluid->fluid_synth_system_reset(synth);
            break;
        }
    }

    void playSystemExclusive(const uint8_t *bytes, size_t length) {
        fluid->fluid_synth_sysex(synth, reinterpret_cast<const char *>(bytes + 1),
                                 static_cast<int>(length - 2), nullptr, nullptr, nullptr, 0);
    }

    void playReset() {
        for (int channel = 0; channel < 16; channel++) {
            fluid->fluid_synth_cc(synth, channel, 64, 0);
            fluid->fluid_synth_all_notes_off(synth, channel);
        }
    }

    bool create(const std::string &font, std::string &errorText) {
        fluid = fluidSynthLibrary(errorText);
        if (fluid == nullptr)
            return false;
        // FluidSynth's messages would reach the terminal; failures are reported by the caller.
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid->fluid_set_log_function(level, nullptr, nullptr);
        settings = fluid->new_fluid_settings();
        if (settings == nullptr) {
            errorText = "The built-in synthesizer could not start";
            return false;
        }
        fluid->fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid->fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid->fluid_settings_setnum(settings, "synth.sample-rate", songRate);
        synth = fluid->new_fluid_synth(settings);
        if (synth == nullptr) {
            destroy();
            errorText = "The built-in synthesizer could not start";
            return false;
        }
        debugOutput(("built-in synthesizer: loading the sound font " + font + "\n").c_str());
        if (!isFile(font) || fluid->fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
            destroy();
            errorText = "The built-in synthesizer cannot load the sound font " + font;
            return false;
        }
        loadedFont = font;
        loadedRate = songRate;
        return true;
    }

    // A fresh synthesizer with the loaded font moved over, so nothing of the last song (voices,
    // reverb and chorus tails) reaches the next one.
    bool renew(std::string &errorText) {
        fluid_sfont_t *font = fluid->fluid_synth_get_sfont(synth, 0);
        fluid_synth_t *fresh = fluid->new_fluid_synth(settings);
        if (font == nullptr || fresh == nullptr) {
            if (fresh != nullptr)
                fluid->delete_fluid_synth(fresh);
            destroy();
            errorText = "The built-in synthesizer could not start";
            return false;
        }
        fluid->fluid_synth_remove_sfont(synth, font);
        fluid->delete_fluid_synth(synth);
        synth = fresh;
        fluid->fluid_synth_add_sfont(synth, font);
        return true;
    }

    void destroy() {
        if (synth != nullptr)
            fluid->delete_fluid_synth(synth);
        if (settings != nullptr)
            fluid->delete_fluid_settings(settings);
        synth = nullptr;
        settings = nullptr;
        loadedFont.clear();
        loadedRate = 0;
    }

    static constexpr int SCRATCH_FRAMES = 4096;

    std::mutex lock;
    const FluidSynthLibrary *fluid = nullptr; // set once a synthesizer is first made
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    std::string loadedFont;
    int loadedRate = 0;
    std::string wantedFont;
    int wantedRate = 48000;
    bool inUse = false;
    // The song's font and rate, chosen at open.
    std::string songFont;
    int songRate = 48000;
    bool freshNeeded = false; // the song has not had its fresh synthesizer yet
    bool awake = false;       // rendering; else resting with held messages
    bool failed = false;      // could not start for this song
    HeldSynthMessages held;
    uint64_t silentFrames = 0; // rendered in a row with no voice and no sound
    float scratchLeft[SCRATCH_FRAMES];
    float scratchRight[SCRATCH_FRAMES];
};

// The band's synthesizer, and a second one for the piano preview.
SynthEngine &engine() {
    static SynthEngine theEngine;
    return theEngine;
}

SynthEngine &previewEngine() {
    static SynthEngine theEngine;
    return theEngine;
}

class BuiltInSynthPort : public MidiOutputPort, public SynthAudio {
  public:
    explicit BuiltInSynthPort(SynthEngine &engine) : engine(engine) {}
    ~BuiltInSynthPort() override { engine.close(); }

    bool sendShort(uint32_t packed, std::string &) override {
        engine.sendShort(packed);
        return true;
    }
    bool sendLong(const uint8_t *bytes, size_t length, std::string &) override {
        engine.sendLong(bytes, length);
        return true;
    }
    void reset() override { engine.reset(); }
    SynthAudio *audio() override { return this; }
    bool render(float *left, float *right, int sampleFrames) override {
        return engine.render(left, right, sampleFrames);
    }

  private:
    SynthEngine &engine;
};

std::unique_ptr<MidiOutputPort> openEngine(SynthEngine &engine, std::string &errorText) {
    if (!engine.open(errorText))
        return nullptr;
    return std::make_unique<BuiltInSynthPort>(engine);
}

} // namespace

bool namesBuiltInSynth(const char *name) {
    if (name == nullptr || *name == 0)
        return false;
    size_t length = std::strlen(name);
    return length <= std::strlen(BUILT_IN_SYNTH_NAME) &&
           ::strncasecmp(name, BUILT_IN_SYNTH_NAME, length) == 0;
}

void configureBuiltInSynth(const std::string &soundFont, int sampleRate) {
    engine().configure(soundFont, sampleRate);
    previewEngine().configure(soundFont, sampleRate);
}

std::unique_ptr<MidiOutputPort> openPreviewSynth(std::string &errorText) {
    return openEngine(previewEngine(), errorText);
}

std::vector<std::string> soundFontCandidates() {
    std::vector<std::string> found;
    auto add = [&](const std::string &path) {
        if (isFile(path) && std::find(found.begin(), found.end(), path) == found.end())
            found.push_back(path);
    };
    add(DEFAULT_FONT);
    for (const char *font : PACKAGED_FONTS)
        add(font);
    for (const char *folder : FONT_FOLDERS) {
        std::error_code code;
        std::vector<std::string> others;
        for (const auto &entry : std::filesystem::directory_iterator(folder, code)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension == ".sf2")
                others.push_back(entry.path().string());
        }
        std::sort(others.begin(), others.end());
        for (const std::string &other : others)
            add(other);
    }
    return found;
}

bool BuiltInSynthPorts::outputName(unsigned index, std::string &name) {
    if (index == 0) {
        name = BUILT_IN_SYNTH_NAME;
        return true;
    }
    return system.outputName(index - 1, name);
}

std::unique_ptr<MidiOutputPort> BuiltInSynthPorts::openOutput(unsigned index, std::string &errorText) {
    if (index != 0)
        return system.openOutput(index - 1, errorText);
    return openEngine(engine(), errorText);
}

} // namespace platform
