// The component's MIDI output and input devices, chosen by (the beginning of) their names.
//
// Every operation returns an error text or null on success; a text stays valid until the next
// call on the same object. Send operations with no output open succeed without doing anything.
// The input's short messages are queued on the MIDI system's thread and drained by popInput on
// the playback thread; every other operation runs on the playback thread.
#pragma once

#include "klavex/playback/mididevices/midi_input_queue.h"
#include "klavex/playback/mididevices/synth_mixer.h"
#include "platform/midi/midi_ports.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MidiDevices {
  public:
    // Uses the process's MIDI system unless another is given.
    MidiDevices();
    explicit MidiDevices(platform::MidiPorts &ports);
    MidiDevices(const MidiDevices &) = delete;
    MidiDevices &operator=(const MidiDevices &) = delete;
    ~MidiDevices();

    // Closes what is open, then opens the first output and the first input whose names begin with
    // outName and inName (case-insensitive). A null or empty name leaves that direction closed.
    // On any failure both directions are closed.
    const char *openDevices(const char *outName, const char *inName);
    void closeDevices();

    // Silences the output and resets the input, each only if open.
    void resetDevices();

    const char *sendShort(uint8_t status, uint8_t data1, uint8_t data2);
    const char *sendShortPacked(uint32_t message);

    // Sends one system-exclusive message unchanged (the caller includes 0xF0 and 0xF7); returns
    // when the buffer is no longer used.
    const char *sendSysEx(const uint8_t *bytes, uint32_t length);

    // Removes the oldest received short message; false when there is none.
    bool popInput(uint8_t &status, uint8_t &data1, uint8_t &data2);

    // The names of all output (input) devices, sorted by byte value; duplicates all appear.
    std::vector<std::string> listOutputNames();
    std::vector<std::string> listInputNames();

    // The sound font (empty: search), sample rate and gain in percent for the built-in
    // synthesizer, taken at the next openDevices.
    void setSynthOptions(const std::string &soundFont, int sampleRate, int gainPercent);

    // When the open output synthesizes, renders sampleFrames frames of its sound and mixes them
    // into the channel without the tape signal (left, right with swapChannels); answers whether
    // that changed the block (not while no output synthesizes, nor while it rests in silence).
    bool mixSynth(int16_t *block, int sampleFrames, bool swapChannels);

    // Whether the open output makes its own sound (the built-in synthesizer).
    bool outputSynthesizes() const { return outHandle != nullptr && outHandle->audio() != nullptr; }

    bool isOutputOpen() const { return outHandle != nullptr; }
    bool isInputOpen() const { return inHandle != nullptr; }

  private:
    static void inputReceived(const uint8_t *bytes, size_t length, void *context);

    // The system's text, kept in errorText, or fallback when the system has none.
    const char *errorFrom(const std::string &systemText, const char *fallback);

    platform::MidiPorts &ports;
    std::unique_ptr<platform::MidiOutputPort> outHandle;
    std::unique_ptr<platform::MidiInputPort> inHandle;
    char errorText[256];
    MidiInputQueue inputQueue;
    SynthMixer synthMixer;
    int synthGainPercent = 100;
    int synthSampleRate = 48000;
};
