// Opening, resetting and tuning the MIDI devices, the velocity table and sending a frame's list.
#include "tests/klavex/playback/convertermidi/converter_midi_fixture.h"

#include "klavex/settings/settings.h"
#include "platform/midi/builtin_synth.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Keeps the low eight bits of each argument and prints three bytes, so message(0xB0 | 3, 120, 0)
// gives "B3 78 00". Messages that go out as two bytes, such as program changes, have to be written
// as plain text instead.
std::string message(int status, int data1, int data2) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                              static_cast<uint8_t>(data2)};
    return hexOf(bytes, 3);
}

// The tuning block: on every channel all sound off, fine-tuning parameter, data entry.
std::vector<std::string> tuning(int msb, int lsb) {
    // Sixteen channels with five messages each give 80 entries, channel by channel, in the order
    // the device must receive them.
    std::vector<std::string> messages;
    for (int channel = 0; channel < 16; channel++) {
        messages.push_back(message(0xB0 | channel, 120, 0));
        // Controllers 101 and 100 select registered parameter 0/1. They have to precede data entry
        // (controllers 6 and 38), which acts on whichever parameter is selected at that moment.
        messages.push_back(message(0xB0 | channel, 101, 0));
        messages.push_back(message(0xB0 | channel, 100, 1));
        messages.push_back(message(0xB0 | channel, 6, msb));
        messages.push_back(message(0xB0 | channel, 38, lsb));
    }
    return messages;
}

// The first vector is taken by value and extended, so the caller's own vector stays as it was.
std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

TEST_F(ConverterMidiTest, ListKeepsOrderOwnsCopiesAndSkipsEmptyMessages) {
    MidiOutList list;
    uint8_t bytes[] = {0xF0, 0x43, 0xF7};
    // A short message of zero is dropped silently, whereas a system-exclusive message of length
    // zero is refused with false.
    list.addShort(0);
    list.addShort(0x90, 60, 100);
    EXPECT_TRUE(list.addSysEx(bytes, sizeof bytes));
    EXPECT_FALSE(list.addSysEx(bytes, 0));
    // The one-argument form takes a packed message with the status in its lowest byte, so 0x000080
    // reads back as "80 00 00".
    list.addShort(0x000080u);
    bytes[1] = 0; // the list holds its own copy
    EXPECT_THAT(texts(list), ElementsAre("90 3C 64", "F0 43 F7", "80 00 00"));

    MidiOutList moved(std::move(list));
    // The source has to be empty after a move; otherwise both lists would hold the same messages.
    EXPECT_TRUE(list.empty());
    MidiOutList other;
    other.addShort(0xC0, 1, 0);
    other.swap(moved);
    EXPECT_THAT(texts(other), ElementsAre("90 3C 64", "F0 43 F7", "80 00 00"));
    EXPECT_THAT(texts(moved), ElementsAre("C0 01 00"));
    other.clear();
    EXPECT_TRUE(other.empty());
}

TEST_F(ConverterMidiTest, OpenSendsGeneralMidiOnPausesThenTunes) {
    // Raised beforehand so that the check after openMidi proves the pending resend was cleared, as
    // opening has already sent the tuning block.
    resendTuning = true;
    EXPECT_FALSE(midi->openMidi()); // EnableMIDIIn is off by default
    EXPECT_FALSE(resendTuning);
    EXPECT_TRUE(midi->midiDevices.isOutputOpen());
    EXPECT_FALSE(midi->midiDevices.isInputOpen());
    // The pause of 200 milliseconds belongs to the reset message; a single entry shows that the
    // tuning block adds no wait of its own.
    EXPECT_THAT(pauses, ElementsAre(200));
    EXPECT_THAT(sent(), ElementsAreArray(concat({"F0 7E 7F 09 01 F7"}, tuning(0x40, 0))));
    EXPECT_THAT(boxes(), IsEmpty());
}

TEST_F(ConverterMidiTest, OpenWithoutAnOutputPortDoesNotPause) {
    host.settings["MIDIOutDevName"] = "";
    midi->openMidi();
    EXPECT_FALSE(midi->midiDevices.isOutputOpen());
    // With no output open there is no reset to wait for, and this case does not count as a
    // failure, so no box appears either.
    EXPECT_THAT(pauses, IsEmpty());
    EXPECT_THAT(boxes(), IsEmpty());
}

// The built-in synthesizer takes the reset at once: no settling pause between songs.
TEST_F(ConverterMidiTest, OpenOnTheBuiltInSynthesizerDoesNotPause) {
    std::vector<std::string> fonts = platform::soundFontCandidates();
    if (fonts.empty())
        GTEST_SKIP() << "no General MIDI sound font is installed";
    platform::BuiltInSynthPorts ports{platform::virtualMidiPorts()};
    // A second converter on the wrapped ports; the fixture's own converter plays no part here.
    ConverterMidi withSynth(ports);
    // Records into the fixture's vector, so the emptiness check below covers this converter's
    // pauses.
    withSynth.setPause([this](int milliseconds) { pauses.push_back(milliseconds); });
    withSynth.midiDevices.setSynthOptions(fonts.front(), 48000, 100);
    host.settings["MIDIOutDevName"] = platform::BUILT_IN_SYNTH_NAME;
    withSynth.openMidi();
    EXPECT_TRUE(withSynth.midiDevices.outputSynthesizes());
    EXPECT_THAT(pauses, IsEmpty());
    EXPECT_THAT(boxes(), IsEmpty());
}

TEST_F(ConverterMidiTest, OpenWithSidePanSendsGsReset) {
    // A pan other than the centre value 64 makes openMidi send the GS reset in place of General
    // MIDI On.
    midi->midiPan = 0;
    midi->openMidi();
    // The 41 before F7 is the checksum of 40 00 7F 00: the bytes add up to 191, which leaves 63
    // modulo 128, and 128 - 63 = 65, or 41 hex.
    EXPECT_THAT(sent(), ElementsAreArray(concat({"F0 41 10 42 12 40 00 7F 00 41 F7"}, tuning(0x40, 0))));
}

TEST_F(ConverterMidiTest, OpenOpensInputOnlyWhenEnabled) {
    host.settings["MIDIInDevName"] = INPUT_NAME;
    // The result tells whether the input was opened, not whether the call succeeded: a device name
    // alone is not enough while EnableMIDIIn is off.
    EXPECT_FALSE(midi->openMidi());
    EXPECT_FALSE(midi->midiDevices.isInputOpen());

    host.settings["EnableMIDIIn"] = "1";
    EXPECT_TRUE(midi->openMidi());
    EXPECT_TRUE(midi->midiDevices.isInputOpen());
}

TEST_F(ConverterMidiTest, OpenFailureShowsTheBoxOncePerRunOfFailures) {
    const std::string box = "Error opening MIDI devices\tUnable to locate your MIDI OUT device";
    host.settings["MIDIOutDevName"] = "Missing Synth";
    resendTuning = true;
    EXPECT_FALSE(midi->openMidi());
    // The pending resend is dropped even when opening fails.
    EXPECT_FALSE(resendTuning);
    // The second failure in a row stays silent because midiErrorShown is still set from the first.
    EXPECT_FALSE(midi->openMidi());
    EXPECT_THAT(boxes(), ElementsAre(box));
    EXPECT_FALSE(midi->midiDevices.isOutputOpen());
    EXPECT_THAT(pauses, IsEmpty());

    host.settings["MIDIOutDevName"] = OUTPUT_NAME;
    midi->openMidi();
    // A successful opening clears the flag, so the next failure counts as a new run and shows its
    // box again.
    EXPECT_FALSE(midiErrorShown);
    host.settings["MIDIOutDevName"] = "Missing Synth";
    midi->openMidi();
    EXPECT_THAT(boxes(), ElementsAre(box, box));

    // A failing input closes the output too.
    host.settings["MIDIOutDevName"] = OUTPUT_NAME;
    host.settings["EnableMIDIIn"] = "1";
    host.settings["MIDIInDevName"] = "Missing Keys";
    // The last failure left the flag set; without clearing it by hand the input's box would be
    // suppressed.
    midiErrorShown = false;
    EXPECT_FALSE(midi->openMidi());
    EXPECT_FALSE(midi->midiDevices.isOutputOpen());
    EXPECT_EQ(boxes().back(), "Error opening MIDI devices\tUnable to locate your MIDI IN device");
}

TEST_F(ConverterMidiTest, TuningSendsTheFourteenBitValueCentredOn8192) {
    struct Case {
        int offset, msb, lsb;
    };
    // The value is 8192 + offset, held within 0..16383 and split into two seven-bit halves. For
    // -200 it is 7992 = 62 * 128 + 56, giving 3E 38; 9000 would give 17192 and is held at 7F 7F.
    const Case cases[] = {
        {0, 0x40, 0x00},   {-1, 0x3F, 0x7F},   {63, 0x40, 0x3F},   {-64, 0x3F, 0x40},
        {100, 0x40, 0x64}, {-200, 0x3E, 0x38}, {9000, 0x7F, 0x7F}, {-9000, 0x00, 0x00},
    };
    openDevices();
    for (const Case &c : cases) {
        host.settings["MIDITuningOffset"] = std::to_string(c.offset);
        midi->sendTuning();
        EXPECT_THAT(sent(), ElementsAreArray(tuning(c.msb, c.lsb))) << "offset " << c.offset;
        // Each case is compared with the whole log, so the block just checked must go first.
        forgetSent();
    }
}

TEST_F(ConverterMidiTest, ResetSilencesSetsProgramsAndPans) {
    openDevices();
    midi->midiReset();
    std::vector<std::string> expected;
    for (int channel = 0; channel < 16; channel++)
        expected.push_back(message(0xB0 | channel, 123, 0));
    // Between the two channel loops come the soft and sustain pedals (controllers 67 and 64)
    // released on channel 1, then three program changes, which reach the output as two bytes.
    expected.insert(expected.end(), {"B0 43 00", "B0 40 00", "C0 00", "C4 0C", "C9 30"});
    for (int channel = 0; channel < 16; channel++)
        expected.push_back(message(0xB0 | channel, 10, 64));
    EXPECT_THAT(sent(), ElementsAreArray(expected));
}

TEST_F(ConverterMidiTest, ResetWithSidePanAlsoPansEveryDrumSound) {
    struct Case {
        uint8_t pan;
        int drumPan;
    };
    // Pan 0 becomes 1 for the drum sounds, since value 0 of the GS drum pan parameter means random
    // panning; 127 passes unchanged.
    for (Case c : {Case{0, 1}, Case{127, 127}}) {
        openDevices();
        midi->midiPan = c.pan;
        midi->midiReset();
        std::vector<std::string> messages = sent();
        // The plain reset is 16 + 5 + 16 = 37 messages, and each of the 128 drum notes adds four,
        // 549 in all. The assertion also guards the indexing below.
        ASSERT_EQ(messages.size(), 37u + 4u * 128u) << "pan " << int(c.pan);
        EXPECT_EQ(messages[36], message(0xBF, 10, c.pan));
        for (int note = 0; note < 128; note++) {
            // Controllers 99 and 98 select the parameter (1C hex) and the note, and 6 and 38 then
            // carry the value, so the four messages must stay together in this order.
            std::vector<std::string> drum(messages.begin() + 37 + 4 * note, messages.begin() + 41 + 4 * note);
            EXPECT_THAT(drum, ElementsAre("B9 63 1C", message(0xB9, 98, note), message(0xB9, 6, c.drumPan),
                                          "B9 26 00"));
        }
    }
}

TEST_F(ConverterMidiTest, VelocityRemapAddsPositiveOffsets) {
    midi->buildVelocityRemap(0);
    for (int i = 0; i < 128; i++)
        EXPECT_EQ(midi->velocityRemap[i], i);
    midi->buildVelocityRemap(5);
    // Entry 0 stays 0 whatever the offset, because a note-on with velocity 0 means note-off.
    // Nonzero entries are held at 127, so 127 + 5 does not wrap.
    EXPECT_EQ(midi->velocityRemap[0], 0);
    EXPECT_EQ(midi->velocityRemap[1], 6);
    EXPECT_EQ(midi->velocityRemap[100], 105);
    EXPECT_EQ(midi->velocityRemap[122], 127);
    EXPECT_EQ(midi->velocityRemap[127], 127);
}

TEST_F(ConverterMidiTest, VelocityRemapForNegativeOffsetsScalesBelowTheLoweredTop) {
    midi->setVelocityRange(35, 90);
    midi->buildVelocityRemap(-16); // top = 16 * 55 / 32 + 35 = 62
    EXPECT_EQ(midi->velocityRemap[0], 0);
    // Velocities from 1 up to the lower end of the range all map to that lower end.
    EXPECT_EQ(midi->velocityRemap[1], 35);
    EXPECT_EQ(midi->velocityRemap[35], 35);
    EXPECT_EQ(midi->velocityRemap[60], 47); // 25 * 27 / 55 + 35
    EXPECT_EQ(midi->velocityRemap[61], 47);
    // Scaling stops at the lowered top: from 62 upwards the entries are 62, so the table jumps
    // from 47 at entry 61 to 62.
    EXPECT_EQ(midi->velocityRemap[62], 62);
    EXPECT_EQ(midi->velocityRemap[127], 62);
}

TEST_F(ConverterMidiTest, VelocityRemapForNegativeOffsetsStaysInRangeAndNeverDecreases) {
    // Besides ordinary ranges there is one without any width and one reversed; both count as a
    // span of 0, so their top is the lower limit itself.
    const int ranges[][2] = {{35, 90}, {0, 127}, {1, 126}, {50, 50}, {90, 35}};
    for (const auto &range : ranges) {
        midi->setVelocityRange(range[0], range[1]);
        for (int offset = -40; offset < 0; offset++) {
            midi->buildVelocityRemap(offset);
            // For 35..90 and offset -1 this is 31 * 55 / 32 + 35 = 88. Offsets of -32 and below
            // leave a factor of 0, so the top falls to the lower limit and no further.
            int top = std::max(offset + 32, 0) * std::max(range[1] - range[0], 0) / 32 + range[0];
            EXPECT_EQ(midi->velocityRemap[0], 0);
            SCOPED_TRACE("range " + std::to_string(range[0]) + ".." + std::to_string(range[1]) + " offset " +
                         std::to_string(offset));
            for (int i = 1; i < 128; i++) {
                // The floor is at least 1 even when the range starts at 0, as a sounding note
                // remapped to 0 would turn into a note-off.
                EXPECT_GE(midi->velocityRemap[i], std::max(range[0], 1)) << "entry " << i;
                EXPECT_LE(midi->velocityRemap[i], std::max(top, 1)) << "entry " << i;
                if (i > 1) {
                    EXPECT_GE(midi->velocityRemap[i], midi->velocityRemap[i - 1]) << "entry " << i;
                }
            }
        }
    }
}

TEST_F(ConverterMidiTest, SendListResendsTuningBeforeTheShortMessageAfterSysEx) {
    openDevices();
    host.settings["MIDITuningOffset"] = "-1";
    resendTuning = true; // as after a change of the tuning setting
    MidiOutList list;
    const uint8_t sysex[] = {0xF0, 0x43, 0x10, 0xF7};
    list.addShort(0x90, 60, 64);
    list.addSysEx(sysex, sizeof sysex);
    list.addShort(0x80, 60, 0);
    // The second short message after the system-exclusive one: it gets no tuning block, because
    // the first has already used up the resend.
    list.addShort(0xC3, 5, 0);
    midi->sendList(list);

    std::vector<std::string> expected = tuning(0x3F, 0x7F);
    expected.push_back("90 3C 40");
    expected.push_back("F0 43 10 F7");
    expected = concat(expected, tuning(0x3F, 0x7F));
    expected.insert(expected.end(), {"80 3C 00", "C3 05"});
    EXPECT_THAT(sent(), ElementsAreArray(expected));
    // Sending empties the list, which is why it can be filled again below.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(resendTuning);

    // A sysex at the end of a list leaves the resend for the next short message.
    list.addSysEx(sysex, sizeof sysex);
    midi->sendList(list);
    EXPECT_TRUE(resendTuning);
}
