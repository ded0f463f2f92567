// MIDI ports: enumerate output and input port names, open a port by index, send short and
// system-exclusive messages, receive input on the layer's own thread.
#pragma once

#include "platform/platform_api.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SynthAudio;

// The number of bytes a short message with this status byte has (1..3), or 0 when the byte is not
// the status of a short message (a data byte, 0xF0 or 0xF7).
constexpr size_t shortMessageLength(uint8_t status) {
    if (status < 0x80 || status == 0xF0 || status == 0xF7)
        return 0;
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3; // program change and channel pressure have one data byte
    if (status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF2)
        return 3;
    return 1;
}

// An open output port. Destroying it closes the port.
class MidiOutputPort {
  public:
    virtual ~MidiOutputPort() = default;

    // Sends the short message packed as status | data1 << 8 | data2 << 16; only as many bytes as
    // the status calls for go out. On failure returns false with the system's text in errorText
    // (left empty when the system has none).
    virtual bool sendShort(uint32_t packed, std::string &errorText) = 0;

    // Sends bytes unchanged (a system-exclusive message includes its 0xF0 and 0xF7). Returns only
    // when the port no longer uses the buffer. Errors as for sendShort.
    virtual bool sendLong(const uint8_t *bytes, size_t length, std::string &errorText) = 0;

    // Turns off all notes and the sustain pedal on every channel.
    virtual void reset() = 0;

    // The port's own sound when it synthesizes (the built-in synthesizer), else null.
    virtual SynthAudio *audio() { return nullptr; }
};

// Receives each message that arrives on a started input: a complete short message (1 to 3 bytes)
// or a whole system-exclusive message. Called on the layer's own thread.
using MidiInputCallback = void (*)(const uint8_t *bytes, size_t length, void *context);

// An open input port. Destroying it closes the port; once the destructor has returned the callback
// is not called again.
class MidiInputPort {
  public:
    virtual ~MidiInputPort() = default;

    // Starts delivering messages to the callback. Errors as for MidiOutputPort::sendShort.
    virtual bool start(std::string &errorText) = 0;

    // Stops delivering until the next start.
    virtual void stop() = 0;

    // Drops any message partly received; delivery goes on as before.
    virtual void reset() = 0;
};

// One MIDI system (backend). Ports are numbered 0..count-1 in the system's order; a port's name is
// its product name. All operations may be called from any thread.
class MidiPorts {
  public:
    virtual ~MidiPorts() = default;

    virtual unsigned outputCount() = 0;
    virtual unsigned inputCount() = 0;

    // The name of port index; false when the port cannot be queried (for instance it has gone).
    virtual bool outputName(unsigned index, std::string &name) = 0;
    virtual bool inputName(unsigned index, std::string &name) = 0;

    // Opens port index; on failure nullptr with the system's text in errorText (empty when none).
    virtual std::unique_ptr<MidiOutputPort> openOutput(unsigned index, std::string &errorText) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputCallback callback,
                                                     void *context, std::string &errorText) = 0;
};

// The process's MIDI system: the built-in synthesizer followed by the virtual ports when
// STUDIO_MIDI is "virtual", else by the ALSA sequencer's ports.
PLATFORM_API MidiPorts &midiPorts();

// The ALSA sequencer through RtMidi: the ports that `aconnect -l` lists, each named
// "<client name>:<port name>" (a USB device's client name is its product name). Without a
// sequencer (no /dev/snd/seq) there are no ports and opening fails with a clear text.
PLATFORM_API MidiPorts &alsaMidiPorts();

// Virtual ports for tests and machines without MIDI hardware, configured by environment
// variables read at each call:
// - STUDIO_MIDI_OUTS, STUDIO_MIDI_INS: the output and input port names, separated by ";"
//   (empty names are skipped).
// - STUDIO_MIDI_LOG: every message sent to an output is appended to this file as one line
//   "<port name>\t<bytes as two upper-case hex digits, separated by spaces>". Resets write
//   nothing. Opening an output fails when the file cannot be opened for appending.
// - STUDIO_MIDI_FEED: a started input reads this file from its beginning and delivers each
//   line of hex bytes as one message, then goes on delivering lines appended later (a file
//   written anew is read again from its beginning). Blank lines and lines beginning with "#" are
//   skipped. Opening an input fails when the file cannot be read.
PLATFORM_API MidiPorts &virtualMidiPorts();

} // namespace platform
