// MIDI ports of the ALSA sequencer, through RtMidi: the module libplatform_alsa.so, which
// libplatform.so loads when a run first lists or opens the system's ports (alsa_module_ports.cpp).
#include "platform/midi/midi_ports.h"

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Lists the ALSA sequencer's ports and opens them for sending or receiving, turning RtMidi's error
// callbacks and exceptions into a failed result. Listing uses two long-lived clients, made on
// first need and shared under one lock, while each opened port owns a client of its own. Outgoing
// messages, short or long, meet in one locked send. Incoming ones arrive on RtMidi's thread and
// are passed on only while the port is started.
constexpr const char *CLIENT_NAME = "studio";

// Without the sequencer device RtMidi can only fail (and prints to stderr when it does), so its
// absence means "no ports" without asking.
bool sequencerPresent() {
    // Both rights are asked for, so a user who may not read and write the device is treated like a
    // machine without it.
    return ::access("/dev/snd/seq", R_OK | W_OK) == 0;
}

// Collects the errors RtMidi reports during one call instead of letting it print and throw.
struct ErrorCapture {
    bool failed = false;
    std::string text;

    // Needed before a call whose outcome is judged by the flag, since report() only ever sets it.
    void clear() {
        failed = false;
        text.clear();
    }

    static void report(RtMidiError::Type type, const std::string &errorText, void *userData) {
        // Debug warnings do not count as failure; every other type does, plain warnings included.
        // Of several errors the last one's text remains.
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        auto *capture = static_cast<ErrorCapture *>(userData);
        capture->failed = true;
        capture->text = errorText;
    }
};

// RtMidi names an ALSA port "<client>:<port> <client number>:<port number>". The numbers change
// from session to session, so the name is the part before them.
std::string portNameWithoutNumbers(const std::string &full) {
    // "Synth:Port 1 20:0" splits at its last space, and as "20:0" is digits, colon, digits, the
    // name is "Synth:Port 1". Given "Synth:Port 1" alone, the last word has no colon and the text
    // comes back whole.
    size_t space = full.rfind(' ');
    if (space == std::string::npos)
        return full;
    size_t colon = full.find(':', space);
    auto digitsOnly = [&](size_t from, size_t to) {
        // An empty side is not a number, so a name ending in "20:" or ":0" is left as it is.
        if (from >= to)
            return false;
        for (size_t i = from; i < to; i++)
            if (!std::isdigit(static_cast<unsigned char>(full[i])))
                return false;
        return true;
    };
    if (colon == std::string::npos || !digitsOnly(space + 1, colon) || !digitsOnly(colon + 1, full.size()))
        return full;
    return full.substr(0, space);
}

class AlsaOutputPort : public MidiOutputPort {
  public:
    AlsaOutputPort(std::unique_ptr<RtMidiOut> midi, std::unique_ptr<ErrorCapture> capture)
        : midi(std::move(midi)), capture(std::move(capture)) {}

    ~AlsaOutputPort() override { midi->closePort(); }

    bool sendShort(uint32_t packed, std::string &errorText) override {
        // The status sits in the lowest byte: 0x643C90 unpacks to 0x90, 0x3C, 0x64, a note-on for
        // key 60 with velocity 100. Only the first length bytes are sent, so unused upper bytes do
        // no harm.
        unsigned char bytes[3] = {static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                                  static_cast<unsigned char>(packed >> 16)};
        size_t length = shortMessageLength(bytes[0]);
        if (length == 0) {
            errorText = "not the status byte of a short MIDI message";
            return false;
        }
        return send(bytes, length, errorText);
    }

    // RtMidi hands the whole message to the sequencer before it returns, so the buffer is free then.
    bool sendLong(const uint8_t *bytes, size_t length, std::string &errorText) override {
        if (bytes == nullptr || length == 0) {
            errorText = "empty MIDI message";
            return false;
        }
        return send(bytes, length, errorText);
    }

    void reset() override {
        std::string ignored;
        // The pedal (controller 64) is released before all notes off (123), because a synthesizer
        // keeps notes sounding while the pedal holds them. Errors are ignored so that one failed
        // message does not stop the rest. Each send locks separately, so another thread's message
        // can fall in between.
        for (uint8_t channel = 0; channel < 16; channel++) {
            const unsigned char sustainOff[3] = {static_cast<unsigned char>(0xB0 | channel), 64, 0};
            const unsigned char allNotesOff[3] = {static_cast<unsigned char>(0xB0 | channel), 123, 0};
            send(sustainOff, 3, ignored);
            send(allNotesOff, 3, ignored);
        }
    }

  private:
    // The host may silence the output from its own thread while the playback thread sends, and
    // RtMidi's encoder is not safe for two senders at once.
    bool send(const unsigned char *bytes, size_t length, std::string &errorText) {
        std::lock_guard<std::mutex> guard(sendLock);
        // The capture is shared by every send on this port, so clearing it, sending and copying
        // its text out all happen under the one lock.
        capture->clear();
        try {
            midi->sendMessage(bytes, length);
        } catch (const RtMidiError &error) {
            // A thrown error is stored like a reported one, so a single check below serves both.
            capture->failed = true;
            capture->text = error.getMessage();
        }
        if (!capture->failed)
            return true;
        errorText = capture->text;
        return false;
    }

    std::mutex sendLock;
    std::unique_ptr<RtMidiOut> midi;
    // On the heap because RtMidi holds its address from openOutput on, and that address must stay
    // the same when ownership moves into this object.
    std::unique_ptr<ErrorCapture> capture;
};

class AlsaInputPort : public MidiInputPort {
  public:
    AlsaInputPort(MidiInputCallback callback, void *context) : callback(callback), context(context) {}

    ~AlsaInputPort() override {
        // Closing joins RtMidi's input thread, so no callback runs after this.
        if (midi)
            midi->closePort();
    }

    // Opens the port with delivery held back until start().
    bool open(unsigned index, std::string &errorText) {
        try {
            midi = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, CLIENT_NAME);
        } catch (const RtMidiError &error) {
            errorText = error.getMessage();
            return false;
        }
        midi->setErrorCallback(&ErrorCapture::report, &capture);
        // RtMidi drops system-exclusive, timing and active-sensing messages by default; three
        // times false lets them all through.
        midi->ignoreTypes(false, false, false);
        // Set before the port opens, so early messages reach received(), which discards them until
        // start(), instead of piling up in RtMidi's queue. RtMidi keeps the raw pointer, so this
        // object must not move.
        midi->setCallback(&AlsaInputPort::received, this);
        if (index >= midi->getPortCount()) {
            errorText = "no such MIDI input port";
            return false;
        }
        // An error reported while counting the ports must not make the opening look failed.
        capture.clear();
        try {
            midi->openPort(index, "studio in");
        } catch (const RtMidiError &error) {
            capture.failed = true;
            capture.text = error.getMessage();
        }
        if (capture.failed || !midi->isPortOpen()) {
            errorText = capture.text;
            return false;
        }
        return true;
    }

    bool start(std::string &) override {
        started = true;
        return true;
    }

    // The connection stays open and messages arriving now are lost, not kept for the next start().
    // A callback already past the check can still be running when this returns; only destruction
    // waits for it.
    void stop() override { started = false; }

    // RtMidi assembles system-exclusive messages itself and keeps no partial message we could drop.
    void reset() override {}

  private:
    static void received(double, std::vector<unsigned char> *message, void *userData) {
        auto *port = static_cast<AlsaInputPort *>(userData);
        if (!port->started || message == nullptr || message->empty())
            return;
        // Runs on RtMidi's input thread. The bytes are in RtMidi's buffer, so the receiver must
        // copy what it wants to keep.
        port->callback(message->data(), message->size(), port->context);
    }

    MidiInputCallback callback;
    void *context;
    // Atomic because the host's thread writes it while RtMidi's input thread reads it.
    std::atomic<bool> started{false};
    ErrorCapture capture;
    // Declared after capture and so destroyed before it: the client holds a pointer to capture and
    // must not outlive it.
    std::unique_ptr<RtMidiIn> midi;
};

class AlsaMidiPorts : public MidiPorts {
  public:
    unsigned outputCount() override {
        std::lock_guard<std::mutex> lock(listLock);
        RtMidi *lister = outputLister();
        // Zero stands both for an empty list and for a sequencer that cannot be used.
        return lister == nullptr ? 0 : lister->getPortCount();
    }

    unsigned inputCount() override {
        std::lock_guard<std::mutex> lock(listLock);
        RtMidi *lister = inputLister();
        return lister == nullptr ? 0 : lister->getPortCount();
    }

    bool outputName(unsigned index, std::string &name) override {
        std::lock_guard<std::mutex> lock(listLock);
        return nameOf(outputLister(), index, name);
    }

    bool inputName(unsigned index, std::string &name) override {
        std::lock_guard<std::mutex> lock(listLock);
        return nameOf(inputLister(), index, name);
    }

    // Takes no listLock, as it touches only its own client and capture; a slow opening does not
    // hold up listing.
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index, std::string &errorText) override {
        if (!sequencerPresent()) {
            errorText = "the ALSA sequencer (/dev/snd/seq) is not available";
            return nullptr;
        }
        std::unique_ptr<RtMidiOut> midi;
        try {
            midi = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, CLIENT_NAME);
        } catch (const RtMidiError &error) {
            errorText = error.getMessage();
            return nullptr;
        }
        auto capture = std::make_unique<ErrorCapture>();
        midi->setErrorCallback(&ErrorCapture::report, capture.get());
        // Checked against the present list, since a port may have gone since the caller counted.
        if (index >= midi->getPortCount()) {
            errorText = "no such MIDI output port";
            return nullptr;
        }
        try {
            midi->openPort(index, "studio out");
        } catch (const RtMidiError &error) {
            capture->failed = true;
            capture->text = error.getMessage();
        }
        if (capture->failed || !midi->isPortOpen()) {
            errorText = capture->text;
            return nullptr;
        }
        return std::make_unique<AlsaOutputPort>(std::move(midi), std::move(capture));
    }

    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputCallback callback, void *context,
                                             std::string &errorText) override {
        if (!sequencerPresent()) {
            errorText = "the ALSA sequencer (/dev/snd/seq) is not available";
            return nullptr;
        }
        auto port = std::make_unique<AlsaInputPort>(callback, context);
        // On failure the half-made port is destroyed here, which also closes its client.
        if (!port->open(index, errorText))
            return nullptr;
        return port;
    }

  private:
    // Call with listLock held. A client once made is kept and the device is not checked again;
    // after a failure the pointer stays null, so the next listing tries anew.
    RtMidi *outputLister() {
        if (!outputListerClient && sequencerPresent()) {
            try {
                outputListerClient = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, CLIENT_NAME);
                outputListerClient->setErrorCallback(&ErrorCapture::report, &listCapture);
            } catch (const RtMidiError &) {
                outputListerClient.reset();
            }
        }
        return outputListerClient.get();
    }

    // Inputs need a client of their own, since RtMidi's input and output classes each list one
    // direction. The rules are those of outputLister().
    RtMidi *inputLister() {
        if (!inputListerClient && sequencerPresent()) {
            try {
                inputListerClient = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, CLIENT_NAME);
                inputListerClient->setErrorCallback(&ErrorCapture::report, &listCapture);
            } catch (const RtMidiError &) {
                inputListerClient.reset();
            }
        }
        return inputListerClient.get();
    }

    bool nameOf(RtMidi *lister, unsigned index, std::string &name) {
        if (lister == nullptr)
            return false;
        // Both listing clients report into this capture, so an error left by an earlier call would
        // otherwise spoil this name.
        listCapture.clear();
        std::string full;
        try {
            full = lister->getPortName(index);
        } catch (const RtMidiError &) {
            return false;
        }
        // An index past the end gives an empty name in RtMidi. In every failing case the caller's
        // name is left untouched.
        if (listCapture.failed || full.empty())
            return false;
        name = portNameWithoutNumbers(full);
        return true;
    }

    std::mutex listLock; // guards the listing clients and listCapture
    ErrorCapture listCapture;
    // Both clients come after listCapture, so they are destroyed first and never point at a dead
    // capture.
    std::unique_ptr<RtMidiOut> outputListerClient;
    std::unique_ptr<RtMidiIn> inputListerClient;
};

} // namespace

} // namespace platform

// The module's one entry: the process's ALSA ports.
extern "C" __attribute__((visibility("default"))) platform::MidiPorts *platform_alsaMidiPorts() {
    // Made on the first call, which C++ keeps thread-safe, and owned by the module: callers borrow
    // the pointer and must not delete it.
    static platform::AlsaMidiPorts ports;
    return &ports;
}
