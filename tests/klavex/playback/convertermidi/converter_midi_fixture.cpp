/*
 * Gives each converter MIDI test its own converter, wired to virtual ports through environment
 * variables and files in the test's folder. Setup puts the variables, files and settings in place
 * before the converter is built, and teardown undoes this in reverse. In between, a test appends
 * input to the feed file and reads the port log and message box log back as text. Expected and
 * logged messages are compared as spaced hex.
 */
#include "tests/klavex/playback/convertermidi/converter_midi_fixture.h"

#include "klavex/settings/settings.h"
#include "platform/midi/midi_ports.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The message box answer is not set in SetUp, but is listed so that one set by a test does not
// reach the next.
const char *const VARIABLES[] = {"STUDIO_MIDI_OUTS", "STUDIO_MIDI_INS",       "STUDIO_MIDI_LOG",
                                 "STUDIO_MIDI_FEED", "STUDIO_MESSAGEBOX_LOG", "STUDIO_MESSAGEBOX_ANSWER"};

// These values are global and outlive a fixture, so they are reset at both ends of a test.
void resetSharedValues() {
    liveTransposeOffset = 0;
    liveVolumeOffset = 0;
    for (auto &muted : pianoMuted)
        muted = false;
    resendTuning = false;
    midiErrorShown = false;
}

} // namespace

void ConverterMidiTest::SetUp() {
    ::setenv("STUDIO_MIDI_OUTS", "Other Port;Test Synth", 1);
    ::setenv("STUDIO_MIDI_INS", INPUT_NAME, 1);
    ::setenv("STUDIO_MIDI_LOG", (folder / "midi.log").c_str(), 1);
    ::setenv("STUDIO_MIDI_FEED", (folder / "feed").c_str(), 1);
    ::setenv("STUDIO_MESSAGEBOX_LOG", (folder / "boxes.log").c_str(), 1);
    std::ofstream(folder / "feed").close();
    host.install();
    host.settings["MIDIOutDevName"] = OUTPUT_NAME;
    resetSharedValues();
    midi = std::make_unique<ConverterMidi>(platform::virtualMidiPorts());
    // Pauses are recorded instead of slept through.
    midi->setPause([this](int milliseconds) { pauses.push_back(milliseconds); });
    midi->song.songEncoder = &songEncoder;
    midi->song.liveEncoder = &liveEncoder;
}

void ConverterMidiTest::TearDown() {
    // Goes first, while the encoders it points to still exist.
    midi.reset();
    resetSharedValues();
    for (const char *name : VARIABLES)
        ::unsetenv(name);
}

void ConverterMidiTest::openDevices(bool withInput) {
    // A null result means success. A failed ASSERT leaves only this helper, so the calling test
    // runs on.
    ASSERT_EQ(midi->midiDevices.openDevices(OUTPUT_NAME, withInput ? INPUT_NAME : nullptr), nullptr);
    forgetSent();
}

std::vector<std::string> ConverterMidiTest::sent() const {
    std::vector<std::string> result;
    for (const std::string &line : support::readLines(folder / "midi.log")) {
        // A line is port name, tab, message; one without a tab fails the check and is kept whole.
        size_t tab = line.find('\t');
        EXPECT_EQ(line.substr(0, tab), OUTPUT_NAME);
        result.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return result;
}

void ConverterMidiTest::forgetSent() {
    std::ofstream(folder / "midi.log", std::ios::trunc).close();
}

void ConverterMidiTest::feed(const std::string &text) {
    std::ofstream out(folder / "feed", std::ios::app);
    out << text;
}

std::vector<std::string> ConverterMidiTest::boxes() const {
    return support::readLines(folder / "boxes.log");
}

std::string hexOf(const uint8_t *bytes, size_t length) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < length; i++) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i > 0)
            text += ' ';
        text += digits;
    }
    return text;
}

std::vector<std::string> ConverterMidiTest::texts(const MidiOutList &list) {
    std::vector<std::string> result;
    for (const MidiOutMessage &message : list) {
        if (message.sysex != nullptr) {
            result.push_back(hexOf(message.sysex, message.length));
        } else {
            // Lowest byte first: 0x403C90 gives "90 3C 40". Shorter messages still show three
            // bytes.
            uint8_t bytes[3] = {static_cast<uint8_t>(message.packed),
                                static_cast<uint8_t>(message.packed >> 8),
                                static_cast<uint8_t>(message.packed >> 16)};
            result.push_back(hexOf(bytes, 3));
        }
    }
    return result;
}
