// The built-in synthesizer: a MIDI output port that makes its own sound, which the caller renders
// block by block and mixes into its audio. It is listed before the system's output ports.
//
// One synthesizer serves the process; it keeps its sound font loaded from song to song, and loads
// it only when a song first plays a note. It runs no thread and no audio driver of its own: sound
// is made only when render is called, so the same messages and render calls give the same samples
// on every run; while no note sounds, render gives silence without synthesizing.
#pragma once

#include "platform/midi/midi_ports.h"

#include <string>
#include <vector>

namespace platform {

inline constexpr const char *BUILT_IN_SYNTH_NAME = "Built-in synthesizer";

// Whether an output name chooses the built-in synthesizer: it begins its name (ignoring case), and
// the built-in synthesizer is listed first, so the prefix search finds it before any other.
PLATFORM_API bool namesBuiltInSynth(const char *name);

// The sound of an output port that synthesizes (MidiOutputPort::audio).
class SynthAudio {
  public:
    virtual ~SynthAudio() = default;

    // Renders the next sampleFrames stereo sample frames of the messages sent so far into left and
    // right (full scale is 1.0; the samples are not limited). False when the synthesizer is at
    // rest: the frames are then silence, made without synthesizing, and left and right are not
    // written.
    virtual bool render(float *left, float *right, int sampleFrames) = 0;
};

// The sound font and sample rate for the next opening of the built-in synthesizer. An empty sound
// font searches the installed General MIDI fonts (soundFontCandidates). A change takes effect at
// the next open; the same values keep the loaded font.
PLATFORM_API void configureBuiltInSynth(const std::string &soundFont, int sampleRate);

// A second built-in synthesizer, not listed among the ports, with the same font and rate: it plays
// the piano part for listening (a preview) beside the band's synthesizer.
PLATFORM_API std::unique_ptr<MidiOutputPort> openPreviewSynth(std::string &errorText);

// The installed sound fonts the search tries, in order: the system's default General MIDI font,
// the packaged fonts (the small TimGM6mb first), then every other .sf2 of the sound font folders.
PLATFORM_API std::vector<std::string> soundFontCandidates();

// A system's ports with the built-in synthesizer as output 0 before them (inputs unchanged).
class PLATFORM_API BuiltInSynthPorts : public MidiPorts {
  public:
    explicit BuiltInSynthPorts(MidiPorts &system) : system(system) {}

    unsigned outputCount() override { return system.outputCount() + 1; }
    unsigned inputCount() override { return system.inputCount(); }
    bool outputName(unsigned index, std::string &name) override;
    bool inputName(unsigned index, std::string &name) override { return system.inputName(index, name); }
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index, std::string &errorText) override;
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputCallback callback, void *context,
                                             std::string &errorText) override {
        return system.openInput(index, callback, context, errorText);
    }

  private:
    MidiPorts &system;
};

} // namespace platform
