/*
 * Finds MIDI ports by the start of their names, holds at most one open output and one open input,
 * and carries messages both ways. Sends go straight to the output port, and the text of a failure
 * is copied into a buffer this object owns. Input arrives through inputReceived on another thread,
 * which packs it into inputQueue for popInput to unpack. Synthesizer gain and rate are stored
 * first and reach the mixer when openDevices opens an output, after which mixSynth can draw on
 * that output's sound.
 */
#include "klavex/playback/mididevices/midi_devices.h"

#include "platform/midi/builtin_synth.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

const char *const OUT_NOT_FOUND = "Unable to locate your MIDI OUT device";
const char *const OUT_OPEN_UNKNOWN = "Unknown error opening MIDI OUT device";
const char *const IN_NOT_FOUND = "Unable to locate your MIDI IN device";
const char *const IN_OPEN_UNKNOWN = "Unknown error opening MIDI IN device";
const char *const WRITE_UNKNOWN = "Unknown error writing MIDI output";
const char *const SYSEX_UNKNOWN = "Unknown error writing SYSEX MIDI output";

// An empty name has to be caught before findPort, where a prefix of length 0 would match the first
// port with a readable name.
bool isEmpty(const char *name) {
    return name == nullptr || *name == 0;
}

// The lowest-numbered port whose name begins with prefix, ignoring case; -1 when none. Ports whose
// name cannot be queried are skipped.
template <typename CountFn, typename NameFn> int findPort(const char *prefix, CountFn count, NameFn nameOf) {
    size_t prefixLength = std::strlen(prefix);
    unsigned total = count();
    std::string name;
    // Index order decides between several matches: with ports "Synth A" and "Synth B", the prefix
    // "synth" gives 0.
    for (unsigned index = 0; index < total; index++) {
        if (!nameOf(index, name))
            continue;
        if (name.size() >= prefixLength && ::strncasecmp(name.c_str(), prefix, prefixLength) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

template <typename CountFn, typename NameFn>
std::vector<std::string> sortedNames(CountFn count, NameFn nameOf) {
    // Sorting loses the port numbers, so a place in this list is not a port index; openDevices
    // searches by name again.
    std::vector<std::string> names;
    unsigned total = count();
    std::string name;
    for (unsigned index = 0; index < total; index++)
        if (nameOf(index, name))
            names.push_back(name);
    // std::string compares by unsigned byte value, a prefix before every longer name.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

MidiDevices::MidiDevices() : MidiDevices(platform::midiPorts()) {}

// The ports object is held by reference and used by later opens and listings, so it must outlive
// them.
MidiDevices::MidiDevices(platform::MidiPorts &ports) : ports(ports) {
    errorText[0] = 0;
}

MidiDevices::~MidiDevices() {
    // Members are destroyed in reverse order of declaration, so inputQueue would go before
    // inHandle. Closing here ends the input callback while the queue it pushes to still exists.
    closeDevices();
}

const char *MidiDevices::errorFrom(const std::string &systemText, const char *fallback) {
    if (systemText.empty())
        return fallback;
    // Leaves one byte for the final 0: a system text of 300 bytes is cut to its first 255. The
    // copy is needed because the callers' systemText is a local that ends with their return.
    size_t length = std::min(systemText.size(), sizeof errorText - 1);
    std::memcpy(errorText, systemText.data(), length);
    errorText[length] = 0;
    return errorText;
}

const char *MidiDevices::openDevices(const char *outName, const char *inName) {
    closeDevices();
    std::string systemText;

    if (!isEmpty(outName)) {
        int index = findPort(
            outName, [&] { return ports.outputCount(); },
            [&](unsigned i, std::string &name) { return ports.outputName(i, name); });
        // Nothing needs closing here, since both directions were closed at the start and no port
        // has been opened yet.
        if (index < 0)
            return OUT_NOT_FOUND;
        outHandle = ports.openOutput(static_cast<unsigned>(index), systemText);
        if (!outHandle) {
            closeDevices();
            return errorFrom(systemText, OUT_OPEN_UNKNOWN);
        }
        outHandle->reset();
        synthMixer.setup(synthGainPercent, synthSampleRate);
    }

    if (!isEmpty(inName)) {
        int index = findPort(
            inName, [&] { return ports.inputCount(); },
            [&](unsigned i, std::string &name) { return ports.inputName(i, name); });
        if (index < 0) {
            // The output may already be open by now, so a failed input has to close it too.
            closeDevices();
            return IN_NOT_FOUND;
        }
        // The callback gets this object's address as its context, so the object must stay in place
        // while the input is open.
        inHandle =
            ports.openInput(static_cast<unsigned>(index), &MidiDevices::inputReceived, this, systemText);
        if (inHandle) {
            inHandle->reset();
            // A port that opens but does not start is dropped, so both failures share the error
            // path below.
            if (!inHandle->start(systemText))
                inHandle.reset();
        }
        if (!inHandle) {
            closeDevices();
            return errorFrom(systemText, IN_OPEN_UNKNOWN);
        }
    }
    return nullptr;
}

void MidiDevices::closeDevices() {
    if (outHandle) {
        outHandle->reset();
        outHandle.reset();
    }
    if (inHandle) {
        inHandle->stop();
        inHandle->reset();
        inHandle.reset(); // no callback runs after this
    }
}

void MidiDevices::resetDevices() {
    if (outHandle)
        outHandle->reset();
    if (inHandle)
        inHandle->reset();
}

const char *MidiDevices::sendShort(uint8_t status, uint8_t data1, uint8_t data2) {
    // Status 0x90 with data 60 and 100 becomes 0x00643C90.
    return sendShortPacked(static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 |
                           static_cast<uint32_t>(data2) << 16);
}

const char *MidiDevices::sendShortPacked(uint32_t message) {
    if (!outHandle)
        return nullptr;
    std::string systemText;
    if (outHandle->sendShort(message, systemText))
        return nullptr;
    return errorFrom(systemText, WRITE_UNKNOWN);
}

const char *MidiDevices::sendSysEx(const uint8_t *bytes, uint32_t length) {
    if (!outHandle)
        return nullptr;
    std::string systemText;
    if (outHandle->sendLong(bytes, length, systemText))
        return nullptr;
    return errorFrom(systemText, SYSEX_UNKNOWN);
}

// Runs on the MIDI system's thread. Only complete short messages are queued; system-exclusive
// input is ignored.
void MidiDevices::inputReceived(const uint8_t *bytes, size_t length, void *context) {
    // Length is tested first, so bytes[0] is not read from an empty buffer.
    if (length == 0 || length > 3 || platform::shortMessageLength(bytes[0]) == 0)
        return;
    // Data bytes that did not arrive stay 0: the two bytes 0xC0 0x05 become 0x000005C0, and
    // popInput then gives data2 as 0.
    uint32_t message = bytes[0];
    if (length > 1)
        message |= static_cast<uint32_t>(bytes[1]) << 8;
    if (length > 2)
        message |= static_cast<uint32_t>(bytes[2]) << 16;
    static_cast<MidiDevices *>(context)->inputQueue.push(message);
}

bool MidiDevices::popInput(uint8_t &status, uint8_t &data1, uint8_t &data2) {
    uint32_t message;
    if (!inputQueue.pop(message))
        return false;
    // Each cast keeps the low 8 bits after the shift, undoing the packing in inputReceived.
    status = static_cast<uint8_t>(message);
    data1 = static_cast<uint8_t>(message >> 8);
    data2 = static_cast<uint8_t>(message >> 16);
    return true;
}

std::vector<std::string> MidiDevices::listOutputNames() {
    return sortedNames([&] { return ports.outputCount(); },
                       [&](unsigned i, std::string &name) { return ports.outputName(i, name); });
}

std::vector<std::string> MidiDevices::listInputNames() {
    return sortedNames([&] { return ports.inputCount(); },
                       [&](unsigned i, std::string &name) { return ports.inputName(i, name); });
}

void MidiDevices::setSynthOptions(const std::string &soundFont, int sampleRate, int gainPercent) {
    // The synthesizer's configuration gets the sample rate now and the mixer gets the same value
    // at the next open, so the two agree from then on.
    platform::configureBuiltInSynth(soundFont, sampleRate);
    synthGainPercent = gainPercent;
    synthSampleRate = sampleRate;
}

bool MidiDevices::mixSynth(int16_t *block, int sampleFrames, bool swapChannels) {
    // Null both when no output is open and when the open one makes no sound of its own.
    platform::SynthAudio *audio = outHandle ? outHandle->audio() : nullptr;
    if (audio == nullptr)
        return false;
    return synthMixer.mix(*audio, block, sampleFrames, swapChannels);
}
