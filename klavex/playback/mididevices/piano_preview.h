// The piano part played on a second built-in synthesizer, for listening without the piano: the
// notes of the frames sent to the piano sound in the block that carries them, in place of the
// tape signal (on its channel, or mixed with the band on both channels).
#pragma once

#include "klavex/playback/mididevices/synth_mixer.h"
#include "platform/midi/midi_ports.h"

#include <cstdint>
#include <memory>
#include <string>

enum class PreviewMode { off, apart, mixed };

class PianoPreview {
  public:
    // The mode named by a setting's text: "apart" (the piano on the tape signal's channel),
    // "mixed" (piano and band on both channels); anything else is off.
    static PreviewMode modeFrom(const char *text);

    // Opens the preview synthesizer (the font and rate of the built-in one) with a grand piano on
    // MIDI channel 1; gainPercent and sampleRate as for SynthMixer::setup. Null on success, else
    // the error text.
    const char *open(PreviewMode mode, int gainPercent, int sampleRate);
    void close();
    bool isOpen() const { return port != nullptr; }

    // Plays a short message (channel 1 from the frame decoder).
    void sendShort(uint32_t packed);

    // Renders the piano for sampleFrames frames and puts it in place of the tape signal (the right
    // channel, the left with swapChannels); in mixed mode the band's channel then joins it, so
    // both channels carry the same sum.
    void mix(int16_t *block, int sampleFrames, bool swapChannels);

  private:
    std::unique_ptr<platform::MidiOutputPort> port;
    PreviewMode mode = PreviewMode::off;
    SynthMixer mixer;
    std::string errorText;
};
