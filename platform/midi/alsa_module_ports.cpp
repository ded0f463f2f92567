// The ALSA sequencer's ports from their module, libplatform_alsa.so beside libplatform.so, loaded
// when a run first lists or opens a system port: RtMidi and the sound libraries it brings (ALSA,
// JACK) stay unloaded in runs that only use the built-in synthesizer or no MIDI at all.
#include "platform/dynlib/dynamic_library.h"
#include "platform/midi/midi_ports.h"

#include <mutex>

namespace platform {

namespace {

constexpr const char *ALSA_MODULE = "libplatform_alsa.so";
constexpr const char *ALSA_ENTRY = "platform_alsaMidiPorts";

class AlsaModulePorts : public MidiPorts {
  public:
    unsigned outputCount() override { return loaded() ? ports->outputCount() : 0; }
    unsigned inputCount() override { return loaded() ? ports->inputCount() : 0; }
    bool outputName(unsigned index, std::string &name) override {
        return loaded() && ports->outputName(index, name);
    }
    bool inputName(unsigned index, std::string &name) override {
        return loaded() && ports->inputName(index, name);
    }
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index, std::string &errorText) override {
        if (!loaded()) {
            errorText = failure;
            return nullptr;
        }
        return ports->openOutput(index, errorText);
    }
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputCallback callback, void *context,
                                             std::string &errorText) override {
        if (!loaded()) {
            errorText = failure;
            return nullptr;
        }
        return ports->openInput(index, callback, context, errorText);
    }

  private:
    // Loads the module once; without it there are no system ports.
    bool loaded() {
        std::call_once(loadOnce, [this] {
            // The module stays loaded to the end of the process, as its ports do.
            ModuleHandle module =
                loadLibraryBeside(reinterpret_cast<const void *>(&alsaMidiPorts), ALSA_MODULE);
            auto *entry = module != nullptr
                              ? reinterpret_cast<MidiPorts *(*)()>(findSymbol(module, ALSA_ENTRY))
                              : nullptr;
            ports = entry != nullptr ? entry() : nullptr;
            if (ports == nullptr)
                failure = "The MIDI ports cannot be used: " + lastLibraryError();
        });
        return ports != nullptr;
    }

    std::once_flag loadOnce;
    MidiPorts *ports = nullptr;
    std::string failure;
};

} // namespace

MidiPorts &alsaMidiPorts() {
    static AlsaModulePorts ports;
    return ports;
}

} // namespace platform
