// The event pump: events of an event song shared out between the piano (through the encoder) and
// the MIDI output list, on the song's clock.
#include "tests/klavex/playback/convertermidi/converter_midi_fixture.h"

#include "klavex/playback/readers/song_reader.h"
#include "klavex/settings/settings.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One event as the reader will report it. The delta counts ticks from the previous event, and data
// excludes the status byte.
struct ScriptedEvent {
    int32_t kind;
    uint32_t delta;
    uint8_t status;
    std::vector<uint8_t> data;
    double ticksPerSecond = 0; // a tempo change the event carries, when positive
};

// Delivers a fixed list of events, then answers finalResult.
class ScriptedReader : public SongReader {
  public:
    // Events handed out point into these data vectors, so the list must not change while a pumped
    // event is still in use.
    std::vector<ScriptedEvent> events;
    size_t next = 0;
    // Repeated on every call once the events run out, until rewind starts the list again.
    ReaderResult finalResult = READER_END;

    ReaderResult open(const char *) override { return READER_OK; }
    void close() override {}
    ReaderResult rewind() override {
        next = 0;
        return READER_OK;
    }
    uint32_t ticksPerBeat() override { return 480; }
    void setTempoPercent(int32_t) override {}
    ReaderResult nextEvent(SongEvent &event) override {
        if (next >= events.size())
            return finalResult;
        // A reference, not a copy: event.data must still point to valid bytes after nextEvent
        // returns.
        const ScriptedEvent &scripted = events[next++];
        event.kind = scripted.kind;
        event.deltaTicks = scripted.delta;
        // The same for every event; a change of speed is reported through currentTicksPerSecond
        // instead.
        event.tempoMicros = 500000;
        event.status = scripted.status;
        event.data = scripted.data.data();
        event.length = static_cast<uint16_t>(scripted.data.size());
        if (scripted.ticksPerSecond > 0)
            currentTicksPerSecond = scripted.ticksPerSecond;
        return READER_OK;
    }
    int32_t progressPercent() override { return 0; }
    const char *title() override { return ""; }
    uint32_t durationMs() override { return 0; }
    const char *typeName() override { return "scripted"; }
};

ScriptedEvent channel(uint32_t delta, uint8_t status, std::vector<uint8_t> data) {
    return {SONG_EVENT_CHANNEL, delta, status, std::move(data)};
}

class EventPumpTest : public ConverterMidiTest {
  protected:
    void SetUp() override {
        ConverterMidiTest::SetUp();
        // The pump reads straight from the fixture's reader, so a test only has to assign
        // reader.events before pumping.
        midi->song.songReader = &reader;
        // The divisor for tempo changes: a reader rate of 9000 ticks per second gives 9000 / 4500
        // = 2 ticks per bit.
        midi->song.baseRate = 4500;
        midi->clock.clear();
        midi->clock.ticksPerBit = 1.0; // one song tick per bit time: 128 ticks a frame
    }

    // Pumps until the reader stops or frameLimit frames were made; keeps each frame's list.
    ReaderResult pump(int frameLimit = 50) {
        ReaderResult result = READER_OK;
        // The limit keeps a test from looping forever if the reader's end never comes through.
        for (int i = 0; i < frameLimit && result == READER_OK; i++) {
            PianocorderFrame frame = PianocorderFrame::blank();
            MidiOutList list;
            result = midi->eventPump(frame, list);
            // Stored before the result is looked at, so the frame and list of the call that met
            // the end are kept too.
            frames.push_back(frame);
            lists.push_back(texts(list));
        }
        return result;
    }

    // Every list's messages in order.
    std::vector<std::string> allMessages() const {
        std::vector<std::string> all;
        for (const auto &list : lists)
            all.insert(all.end(), list.begin(), list.end());
        return all;
    }

    // Whether the piano was given the key: pumped frames and the frames still in the encoder.
    bool pianoPlayed(int note) {
        // Notes pass through the encoder's slots and may not have left it when pumping stops, so
        // it is emptied first. This appends to frames, so any check on the number of frames has to
        // come before it.
        for (int i = 0; i < FrameEncoder::SLOT_COUNT; i++)
            frames.push_back(songEncoder.emit());
        for (const PianocorderFrame &frame : frames)
            if (frame.bit(PianocorderFrame::keyBit(note)))
                return true;
        return false;
    }

    ScriptedReader reader;
    std::vector<PianocorderFrame> frames;
    std::vector<std::vector<std::string>> lists;
};

} // namespace

TEST_F(EventPumpTest, PianoProgramsGoToThePianoOtherProgramsToMidiWithOffsets) {
    liveTransposeOffset = 2;
    // Equal to the live offset, so the pump sees no change of transposition and sends no
    // all-notes-off messages ahead of the expected ones.
    midi->midiTranspose = 2;
    liveVolumeOffset = 5;
    reader.events = {
        channel(0, 0x90, {60, 100}), // channel 1, no program change: the piano
        channel(0, 0xC1, {40}),      // channel 2 selects a violin
        channel(0, 0x91, {62, 100}), channel(0, 0xB0, {64, 127}),
        channel(300, 0x80, {60, 0}), channel(0, 0x81, {62, 0}),
    };
    EXPECT_EQ(pump(), READER_END);
    ASSERT_GE(lists.size(), 3u);
    // Note 62 becomes 64 (40 hex) and velocity 100 becomes 105 (69 hex). Channel 1's note is
    // absent because it went to the piano, but its sustain pedal goes to both.
    EXPECT_THAT(lists[0], ElementsAre("C1 28 00", "91 40 69", "B0 40 7F"));
    EXPECT_THAT(lists[1], IsEmpty());
    EXPECT_THAT(lists[2], ElementsAre("81 40 00")); // due at tick 300, in the third frame
    EXPECT_FALSE(midi->pianoChannel[1]);
    EXPECT_TRUE(midi->pianoChannel[0]);
    EXPECT_TRUE(pianoPlayed(60));
    // Neither the written pitch nor the transposed one of channel 2's note may reach the piano.
    EXPECT_FALSE(pianoPlayed(62));
    EXPECT_FALSE(pianoPlayed(64));
    bool sustain = false;
    // The pianoPlayed calls above have already added the encoder's remaining frames, so a late
    // pedal is found as well.
    for (const PianocorderFrame &frame : frames)
        sustain = sustain || frame.bit(PianocorderFrame::SUSTAIN_PEDAL_BIT);
    EXPECT_TRUE(sustain);
}

TEST_F(EventPumpTest, MutedChannelsAndPianoMidiOutGoToMidiUnchanged) {
    struct Case {
        bool muteChannel3;
        bool pcMidiOut;
        bool piano;
    };
    // A muted channel plays through MIDI instead of the piano; with pcMidiOut the note goes to
    // both.
    for (Case c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.muteChannel3 ? "muted" : "pcMidiOut");
        frames.clear();
        lists.clear();
        reader.rewind();
        midi->clock.clear();
        // The index counts from 0, so entry 2 belongs to status 0x92. It is assigned in both
        // cases, which switches the muting off again for the second.
        pianoMuted[2] = c.muteChannel3;
        midi->song.pcMidiOut = c.pcMidiOut;
        liveTransposeOffset = 3;
        midi->midiTranspose = 3;
        liveVolumeOffset = 7;
        reader.events = {channel(0, 0x92, {60, 100}), channel(200, 0x82, {60, 0})};
        EXPECT_EQ(pump(), READER_END);
        // Pitch 60 and velocity 100 come out as 3C and 64 although offsets of 3 and 7 are in
        // force: piano notes copied to MIDI take neither.
        EXPECT_THAT(allMessages(), ElementsAre("92 3C 64", "82 3C 00"));
        EXPECT_EQ(pianoPlayed(60), c.piano);
    }
}

TEST_F(EventPumpTest, SidePanFollowsProgramChangesAndReplacesPanControllers) {
    reader.events = {channel(0, 0xC3, {0}), channel(0, 0xB3, {10, 100}), channel(0, 0xB3, {7, 100})};
    midi->midiPan = 0;
    pump();
    // The program change is followed by an added pan of 0, and the song's own pan of 100 is
    // replaced by 0. The volume controller passes untouched.
    EXPECT_THAT(allMessages(), ElementsAre("C3 00 00", "B3 0A 00", "B3 0A 00", "B3 07 64"));

    lists.clear();
    reader.rewind();
    midi->clock.clear();
    // With the centre value nothing is added or replaced, and the song's pan of 100 (64 hex)
    // survives.
    midi->midiPan = 64;
    pump();
    EXPECT_THAT(allMessages(), ElementsAre("C3 00 00", "B3 0A 64", "B3 07 64"));
}

TEST_F(EventPumpTest, TranspositionChangeSilencesAllChannelsBeforeTheNextNotes) {
    // Takes the place of a program change, so that the note goes to MIDI and can be seen in the
    // list.
    midi->pianoChannel[1] = false;
    liveTransposeOffset = -2;
    reader.events = {channel(0, 0x91, {60, 90})};
    pump();
    ASSERT_FALSE(lists.empty());
    std::vector<std::string> expected;
    for (int c = 0; c < 16; c++) {
        const uint8_t bytes[] = {static_cast<uint8_t>(0xB0 | c), 123, 0};
        expected.push_back(hexOf(bytes, 3));
    }
    // Pitch 60 - 2 = 58 is 3A hex. All sixteen silencing messages must come first, or they would
    // cut off the new note.
    expected.push_back("91 3A 5A");
    EXPECT_EQ(lists[0], expected);
    // The converter remembers the offset it has applied, which is how it recognises the next
    // change.
    EXPECT_EQ(midi->midiTranspose, -2);
}

TEST_F(EventPumpTest, SysExGetsItsStartByteBackAndKeepsItsPlace) {
    // As in Standard MIDI Files, an F0 event is stored without its start byte, which the pump puts
    // back. An F7 event carries raw bytes and goes out as it is, without F0 or F7 added.
    reader.events = {
        channel(0, 0xC1, {40}),
        {SONG_EVENT_SYSEX, 0, 0xF0, {0x43, 0x10, 0xF7}},
        {SONG_EVENT_SYSEX, 0, 0xF7, {0xF3, 0x01}},
        channel(0, 0xE1, {0x00, 0x40}),
    };
    pump();
    EXPECT_THAT(allMessages(), ElementsAre("C1 28 00", "F0 43 10 F7", "F3 01", "E1 00 40"));
}

TEST_F(EventPumpTest, TempoEventRenewsTicksPerBit) {
    ScriptedEvent tempo{SONG_EVENT_META, 0, META_SET_TEMPO, {0x07, 0xA1, 0x20}, 9000.0};
    ScriptedEvent text{SONG_EVENT_META, 0, META_TEXT, {'h', 'i'}, 0};
    reader.events = {tempo, text, channel(0, 0xC1, {40})};
    pump(1);
    // The rate comes from the reader, not from the event's bytes: 07 A1 20 is 500000 microseconds
    // per beat, which at 480 ticks would be only 960 ticks per second.
    EXPECT_DOUBLE_EQ(midi->clock.ticksPerBit, 2.0);
    EXPECT_THAT(allMessages(), ElementsAre("C1 28 00"));
}

TEST_F(EventPumpTest, PumpAnswersTheReadersEndOrDamageAtOnce) {
    for (ReaderResult final : {READER_END, READER_DAMAGED}) {
        frames.clear();
        lists.clear();
        reader.rewind();
        midi->clock.clear();
        reader.finalResult = final;
        // With 128 ticks a frame the fourth frame covers ticks 384 to 511, so an event at 500
        // falls into it, and the reader's end is met in the same call.
        reader.events = {channel(500, 0xC1, {40})};
        EXPECT_EQ(pump(), final);
        ASSERT_EQ(frames.size(), 4u); // the event is due at tick 500, in the fourth frame
        EXPECT_THAT(lists[3], ElementsAre("C1 28 00"));
        // The frame is still filled from the encoder when the reader stops, so the last call's
        // output is a complete frame.
        EXPECT_EQ(std::memcmp(frames[3].bytes, songEncoder.lastFrame().bytes, PianocorderFrame::SIZE), 0);
    }
}

TEST_F(EventPumpTest, EventWithoutDataQueuesNothing) {
    // Events without data bytes are passed over, and the one after them is still handled.
    reader.events = {channel(0, 0x90, {}), channel(0, 0xFE, {}), channel(0, 0xC1, {40})};
    pump();
    EXPECT_THAT(allMessages(), ElementsAre("C1 28 00"));
}
