#include "klavex/playback/convertermidi/converter_midi.h"

#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

std::atomic<bool> midiErrorShown{false};

namespace {

const uint8_t GENERAL_MIDI_ON[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const uint8_t GS_RESET[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

constexpr uint8_t CONTROLLER = 0xB0;
constexpr uint8_t PROGRAM_CHANGE = 0xC0;
constexpr uint8_t DRUM_CHANNEL = 9;

void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

void EventClock::clear() {
    event = SongEvent{};
    nextEventTicks = 0;
    tickCarry = 0;
}

ConverterMidi::ConverterMidi() : ConverterMidi(platform::midiPorts()) {}

ConverterMidi::ConverterMidi(platform::MidiPorts &ports) : midiDevices(ports), pause(sleepFor) {
    resetPianoChannels();
    buildVelocityRemap(0);
    clearDecoderStates();
}

ConverterMidi::~ConverterMidi() = default;

bool ConverterMidi::openMidi() {
    resendTuning = false;
    bool inputWanted = EnableMIDIIn.getValueAsBool();
    const char *inName = inputWanted ? MIDIInDevName.getValue() : "";
    const char *error = midiDevices.openDevices(MIDIOutDevName.getValue(), inName);
    if (error != nullptr) {
        if (!midiErrorShown) {
            platform::showMessageBox(error, "Error opening MIDI devices", platform::MESSAGEBOX_OK);
            midiErrorShown = true;
        }
        return false;
    }
    midiErrorShown = false;
    if (midiPan == CENTRE_PAN)
        midiDevices.sendSysEx(GENERAL_MIDI_ON, sizeof GENERAL_MIDI_ON);
    else
        midiDevices.sendSysEx(GS_RESET, sizeof GS_RESET);
    // The pause lets a device settle after its reset; with no output port nothing was sent, and
    // the built-in synthesizer takes every message at once.
    if (pause && midiDevices.isOutputOpen() && !midiDevices.outputSynthesizes())
        pause(RESET_PAUSE_MS);
    sendTuning();
    return inputWanted;
}

void ConverterMidi::sendTuning() {
    sendTuningFor(MIDITuningOffset.getValueAsInt());
}

// Registered parameter 1 (fine tuning) takes a 14-bit value centred on 8192; an offset that would
// leave 0..16383 is held at the nearest end.
void ConverterMidi::sendTuningFor(int tuningOffset) {
    int value = std::clamp(8192 + std::clamp(tuningOffset, -8192, 8191), 0, 16383);
    auto msb = static_cast<uint8_t>(value >> 7);
    auto lsb = static_cast<uint8_t>(value & 0x7F);
    for (int channel = 0; channel < CHANNEL_COUNT; channel++) {
        auto status = static_cast<uint8_t>(CONTROLLER | channel);
        midiDevices.sendShort(status, 120, 0);
        midiDevices.sendShort(status, 101, 0);
        midiDevices.sendShort(status, 100, 1);
        midiDevices.sendShort(status, 6, msb);
        midiDevices.sendShort(status, 38, lsb);
    }
}

void ConverterMidi::midiReset() {
    for (int channel = 0; channel < CHANNEL_COUNT; channel++)
        midiDevices.sendShort(static_cast<uint8_t>(CONTROLLER | channel), 123, 0);
    midiDevices.sendShort(CONTROLLER, 67, 0);
    midiDevices.sendShort(CONTROLLER, 64, 0);
    midiDevices.sendShort(PROGRAM_CHANGE, 0, 0);
    midiDevices.sendShort(PROGRAM_CHANGE | 4, 12, 0);
    midiDevices.sendShort(PROGRAM_CHANGE | DRUM_CHANNEL, 48, 0);
    for (int channel = 0; channel < CHANNEL_COUNT; channel++)
        midiDevices.sendShort(static_cast<uint8_t>(CONTROLLER | channel), 10, midiPan);
    if (midiPan != CENTRE_PAN) {
        // Drum sounds carry their own pan (GS drum-instrument pan, NRPN 28/n); 0 would mean
        // "random" there, so the hard left pan is 1.
        uint8_t drumPan = midiPan == 0 ? 1 : midiPan;
        for (int note = 0; note < 128; note++) {
            midiDevices.sendShort(CONTROLLER | DRUM_CHANNEL, 99, 28);
            midiDevices.sendShort(CONTROLLER | DRUM_CHANNEL, 98, static_cast<uint8_t>(note));
            midiDevices.sendShort(CONTROLLER | DRUM_CHANNEL, 6, drumPan);
            midiDevices.sendShort(CONTROLLER | DRUM_CHANNEL, 38, 0);
        }
    }
    clearDecoderStates();
}

void ConverterMidi::clearDecoderStates() {
    std::memset(keyDown, 0, sizeof keyDown);
    softDown = false;
    sustainDown = false;
    std::memset(channel5Down, 0, sizeof channel5Down);
    std::memset(drums7Down, 0, sizeof drums7Down);
    std::memset(drums8Down, 0, sizeof drums8Down);
    keysTranspose = midiTranspose;
    channel5Transpose = midiTranspose;
}

void ConverterMidi::setVelocityRange(int minVelocity, int maxVelocity) {
    midiMin = minVelocity;
    midiMax = maxVelocity;
    midiRange =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{maxVelocity} - minVelocity, INT32_MIN, INT32_MAX));
}

void ConverterMidi::resetPianoChannels() {
    soundsSent.clear();
    for (int channel = 0; channel < CHANNEL_COUNT; channel++)
        pianoChannel[channel] = forcedPianoChannels == 0 || (forcedPianoChannels & 1u << channel) != 0;
}

// A positive offset is added. A negative one lowers the ceiling to top, (V + 32) / 32 of the range
// above midiMin: velocities between midiMin and top are scaled by (top - midiMin) / midiRange,
// those outside are held at midiMin and top. The table never decreases and never leaves 1..127
// (entry 0, the release, stays 0).
void ConverterMidi::buildVelocityRemap(int volumeOffset) {
    velocityRemap[0] = 0;
    if (volumeOffset >= 0) {
        for (int i = 1; i < 128; i++)
            velocityRemap[i] = static_cast<uint8_t>(std::clamp(i + std::min(volumeOffset, 127), 1, 127));
        return;
    }
    // 64-bit arithmetic: the settings may hold any 32-bit values.
    int64_t range = std::max<int64_t>(midiRange, 0);
    int64_t scale = std::max<int64_t>(int64_t{volumeOffset} + 32, 0);
    int64_t top = scale * range / 32 + midiMin;
    int64_t span = top - midiMin;
    for (int i = 1; i < 128; i++) {
        int64_t value;
        if (i <= midiMin)
            value = midiMin;
        else if (i >= top)
            value = top;
        else
            value = (i - midiMin) * span / range + midiMin;
        velocityRemap[i] = static_cast<uint8_t>(std::clamp<int64_t>(value, 1, 127));
    }
}

void ConverterMidi::sendList(MidiOutList &list) {
    for (const MidiOutMessage &message : list) {
        if (message.sysex != nullptr) {
            midiDevices.sendSysEx(message.sysex, message.length);
            resendTuning = true;
        } else if (message.packed != 0) {
            if (resendTuning) {
                sendTuning();
                resendTuning = false;
            }
            midiDevices.sendShortPacked(message.packed);
        }
    }
    list.clear();
}
