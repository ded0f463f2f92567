/*
 * Checks how MidiDevices finds, opens, feeds and closes its MIDI ports, and how MidiInputQueue
 * keeps messages in order. The fixture tests use virtual ports set up through environment
 * variables: sent messages are read back from a log file as text, and input comes from the lines
 * of a feed file. The scripted tests pass in a MidiPorts object instead, to produce failures
 * without a text and to deliver input at a chosen moment. The variables must be set before
 * openDevices is called, and a null result from it or from a send means success.
 */
#include "klavex/playback/mididevices/midi_devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The fixture clears these before and after its tests, so that neither the caller's environment
// nor an earlier test decides which ports exist.
const char *const ALL_VARIABLES[] = {"STUDIO_MIDI", "STUDIO_MIDI_OUTS", "STUDIO_MIDI_INS", "STUDIO_MIDI_LOG",
                                     "STUDIO_MIDI_FEED"};

// MidiDevices over the virtual ports, each test in a fresh folder with its own log and feed.
class MidiDevicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's files.
        folder =
            fs::temp_directory_path() / ("midi-devices-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name, with an old log in it.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char *name : ALL_VARIABLES)
            ::unsetenv(name);
        ::setenv("STUDIO_MIDI", "virtual", 1);
        ::setenv("STUDIO_MIDI_LOG", logPath().c_str(), 1);
        ::setenv("STUDIO_MIDI_FEED", feedPath().c_str(), 1);
        // Creates an empty feed, so that a test without input lines still has a file to open.
        std::ofstream(feedPath()).close();
    }
    void TearDown() override {
        for (const char *name : ALL_VARIABLES)
            ::unsetenv(name);
        fs::remove_all(folder);
    }

    std::string logPath() const { return (folder / "log").string(); }
    std::string feedPath() const { return (folder / "feed").string(); }

    // A log that does not exist reads as an empty string, so comparing with "" also covers the
    // case where nothing was written.
    std::string log() const {
        std::ifstream in(logPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Appends, and the stream's destructor flushes the lines to the file before the call returns.
    void feed(const std::string &lines) {
        std::ofstream out(feedPath(), std::ios::app);
        out << lines;
    }

    // Pops until count messages have come (bounded wait); returns them packed.
    static std::vector<uint32_t> popMessages(MidiDevices &devices, size_t count) {
        std::vector<uint32_t> messages;
        // On a timeout the caller gets fewer messages than it asked for, so its comparison fails
        // instead of the test hanging.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        uint8_t status, data1, data2;
        while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
            // The status goes in the low byte, then data1, then data2: 90 3C 40 becomes 0x403C90.
            if (devices.popInput(status, data1, data2))
                messages.push_back(status | data1 << 8 | data2 << 16);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return messages;
    }

    fs::path folder;
};

TEST_F(MidiDevicesTest, OutputIsFoundByCaseInsensitivePrefix) {
    ::setenv("STUDIO_MIDI_OUTS", "Wavetable Synth;wavetable synth two;Organ", 1);
    struct Case {
        const char *requested;
        const char *opened; // nullptr: not found
    } cases[] = {
        {"Wavetable Synth", "Wavetable Synth"}, // exact
        {"WAVETABLE SYN", "Wavetable Synth"},   // several match: the lowest-numbered wins
        {"wavetable synth t", "wavetable synth two"},
        {"org", "Organ"},
        {"Organ pipes", nullptr}, // longer than the device's name
        {"Piano", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested);
        // Each case compares the whole log, so the line of the case before must be gone.
        std::filesystem::remove(logPath());
        MidiDevices devices;
        const char *error = devices.openDevices(c.requested, "");
        if (c.opened == nullptr) {
            ASSERT_STREQ(error, "Unable to locate your MIDI OUT device");
            EXPECT_FALSE(devices.isOutputOpen());
            continue;
        }
        ASSERT_EQ(error, nullptr) << error;
        EXPECT_EQ(devices.sendShort(0x90, 60, 100), nullptr);
        // The log line starts with the name of the device that was really opened, which shows
        // which match won. The bytes are in hexadecimal: 60 is 3C and 100 is 64.
        EXPECT_EQ(log(), std::string(c.opened) + "\t90 3C 64\n");
    }
}

TEST_F(MidiDevicesTest, EmptyNamesLeaveTheirDirectionClosed) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_INS", "Keys", 1);
    MidiDevices devices;
    EXPECT_EQ(devices.openDevices("", "keys"), nullptr);
    EXPECT_FALSE(devices.isOutputOpen());
    EXPECT_TRUE(devices.isInputOpen());
    // With no output open, sending succeeds without doing anything.
    const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(devices.sendShort(0x90, 60, 100), nullptr);
    EXPECT_EQ(devices.sendSysEx(sysex, sizeof sysex), nullptr);

    // A null name counts as an empty one, and the input opened by the first call is closed again.
    EXPECT_EQ(devices.openDevices(nullptr, ""), nullptr);
    EXPECT_FALSE(devices.isOutputOpen());
    EXPECT_FALSE(devices.isInputOpen());
    EXPECT_EQ(log(), "");
}

TEST_F(MidiDevicesTest, InputNotFoundClosesTheOpenedOutput) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_INS", "Keys", 1);
    MidiDevices devices;
    // The output name does match, so the checks below show that a failure on the input side leaves
    // neither direction open.
    EXPECT_STREQ(devices.openDevices("Synth", "Pedals"), "Unable to locate your MIDI IN device");
    EXPECT_FALSE(devices.isOutputOpen());
    EXPECT_FALSE(devices.isInputOpen());
    // With the output closed this is a successful send that does nothing, hence the empty log.
    EXPECT_EQ(devices.sendShort(0x90, 60, 100), nullptr);
    EXPECT_EQ(log(), "");
}

TEST_F(MidiDevicesTest, InputThatFailsToOpenGivesTheSystemTextAndClosesBoth) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_INS", "Keys", 1);
    // The parent folder does not exist, so the file can be neither read nor created. The path is
    // looked for in the error because the rest of the system's wording may vary.
    std::string missing = (folder / "missing" / "feed").string();
    ::setenv("STUDIO_MIDI_FEED", missing.c_str(), 1);
    MidiDevices devices;
    const char *error = devices.openDevices("Synth", "Keys");
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find(missing), std::string::npos) << error;
    EXPECT_FALSE(devices.isOutputOpen());
    EXPECT_FALSE(devices.isInputOpen());
}

TEST_F(MidiDevicesTest, OutputThatFailsToOpenGivesTheSystemText) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    std::string missing = (folder / "missing" / "log").string();
    ::setenv("STUDIO_MIDI_LOG", missing.c_str(), 1);
    MidiDevices devices;
    const char *error = devices.openDevices("Synth", "");
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find(missing), std::string::npos) << error;
    EXPECT_FALSE(devices.isOutputOpen());
}

TEST_F(MidiDevicesTest, ShortInputIsQueuedInOrderAndSystemExclusiveIsNot) {
    ::setenv("STUDIO_MIDI_INS", "Keys", 1);
    // One message to a line, in hexadecimal. The long one stands between short ones, so that
    // queueing it would spoil the order checked below.
    feed("90 3C 40\nF0 43 10 4C 00 00 7E 00 F7\nB0 40 7F\nF8\n80 3C 00\n");
    MidiDevices devices;
    uint8_t status, data1, data2;
    // Popping before an input has been opened is allowed and finds nothing.
    EXPECT_FALSE(devices.popInput(status, data1, data2));
    ASSERT_EQ(devices.openDevices("", "Keys"), nullptr);

    std::vector<uint32_t> messages = popMessages(devices, 4);
    // F8 has no data bytes, so its packed form has zeros above the status.
    EXPECT_EQ(messages, (std::vector<uint32_t>{0x403C90, 0x7F40B0, 0xF8, 0x003C80}));
    // Gives a surplus message time to arrive from the feed before the queue is declared empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(devices.popInput(status, data1, data2)) << "the system-exclusive message was queued";
}

TEST_F(MidiDevicesTest, SystemExclusiveGoesOutUnchanged) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    MidiDevices devices;
    ASSERT_EQ(devices.openDevices("Synth", ""), nullptr);
    std::vector<uint8_t> gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    EXPECT_EQ(devices.sendSysEx(gsReset.data(), static_cast<uint32_t>(gsReset.size())), nullptr);
    gsReset.assign(gsReset.size(), 0); // the buffer is free once the call has returned
    // The packed form has the status in the low byte, so 0x7F07B0 goes out as B0 07 7F.
    EXPECT_EQ(devices.sendShortPacked(0x7F07B0), nullptr);
    EXPECT_EQ(log(), "Synth\tF0 41 10 42 12 40 00 7F 00 41 F7\nSynth\tB0 07 7F\n");
}

TEST_F(MidiDevicesTest, ReopeningClosesTheFirstOutput) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth;Organ", 1);
    MidiDevices devices;
    ASSERT_EQ(devices.openDevices("Synth", ""), nullptr);
    ASSERT_EQ(devices.openDevices("Organ", ""), nullptr);
    // A program change has a single data byte, so the third argument does not appear in the log:
    // C0 and 19 give "C0 13".
    EXPECT_EQ(devices.sendShort(0xC0, 19, 0), nullptr);
    EXPECT_EQ(log(), "Organ\tC0 13\n");
}

TEST_F(MidiDevicesTest, NamesAreListedInByteOrder) {
    ::setenv("STUDIO_MIDI_OUTS", "synth;Synth;Synth B;Organ;Synth", 1);
    ::setenv("STUDIO_MIDI_INS", "keys;Keys", 1);
    MidiDevices devices;
    // Capitals sort before small letters, which puts "synth" after "Synth B". Equal names are both
    // kept, and the built-in synthesizer is listed although the variable does not name it.
    EXPECT_EQ(devices.listOutputNames(), (std::vector<std::string>{"Built-in synthesizer", "Organ", "Synth",
                                                                   "Synth", "Synth B", "synth"}));
    EXPECT_EQ(devices.listInputNames(), (std::vector<std::string>{"Keys", "keys"}));
}

// A MIDI system under the test's control: it can fail without giving a text, and its input hands
// the test the callback so that messages arrive when the test says.
class ScriptedPorts : public platform::MidiPorts {
  public:
    // With a flag set, the matching open returns null and leaves the error string untouched, which
    // makes MidiDevices fall back on its own text.
    bool failOutputOpen = false;
    bool failInputOpen = false;
    // Both are filled in by openInput and stay set afterwards.
    platform::MidiInputCallback callback = nullptr;
    void *context = nullptr;

    // Runs the callback on the calling thread, so a message has been handled when this returns. An
    // input must have been opened first, as the callback is null until then.
    void deliver(std::vector<uint8_t> bytes) { callback(bytes.data(), bytes.size(), context); }

    unsigned outputCount() override { return 1; }
    unsigned inputCount() override { return 1; }
    // The comma expression stores the name and then yields true.
    bool outputName(unsigned, std::string &name) override { return (name = "Synth", true); }
    bool inputName(unsigned, std::string &name) override { return (name = "Keys", true); }

    std::unique_ptr<platform::MidiOutputPort> openOutput(unsigned, std::string &) override {
        if (failOutputOpen)
            return nullptr;
        // Opening succeeds, but both kinds of send on this port fail without giving a text.
        return std::make_unique<FailingOutput>();
    }
    std::unique_ptr<platform::MidiInputPort> openInput(unsigned, platform::MidiInputCallback callback,
                                                       void *context, std::string &) override {
        if (failInputOpen)
            return nullptr;
        // The parameters hide the fields of the same names, hence the explicit this.
        this->callback = callback;
        this->context = context;
        return std::make_unique<Input>();
    }

  private:
    struct FailingOutput : platform::MidiOutputPort {
        bool sendShort(uint32_t, std::string &) override { return false; }
        bool sendLong(const uint8_t *, size_t, std::string &) override { return false; }
        void reset() override {}
    };
    // Starting and stopping do nothing here; messages come through deliver() alone.
    struct Input : platform::MidiInputPort {
        bool start(std::string &) override { return true; }
        void stop() override {}
        void reset() override {}
    };
};

TEST(MidiDevicesScriptedTest, FailuresWithoutASystemTextGiveTheFixedMessages) {
    // Declared before devices, so that it is destroyed after the object that uses it.
    ScriptedPorts ports;
    MidiDevices devices(ports);
    ports.failInputOpen = true;
    EXPECT_STREQ(devices.openDevices("Synth", "Keys"), "Unknown error opening MIDI IN device");
    EXPECT_FALSE(devices.isOutputOpen());

    // The input still refuses to open, but the empty name means that it is not tried.
    ASSERT_EQ(devices.openDevices("Synth", ""), nullptr);
    const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_STREQ(devices.sendShort(0x90, 60, 100), "Unknown error writing MIDI output");
    EXPECT_STREQ(devices.sendSysEx(sysex, sizeof sysex), "Unknown error writing SYSEX MIDI output");

    ports.failOutputOpen = true;
    EXPECT_STREQ(devices.openDevices("Synth", ""), "Unknown error opening MIDI OUT device");
}

TEST(MidiDevicesScriptedTest, OnlyShortMessagesAreQueuedAndClosingKeepsThem) {
    ScriptedPorts ports;
    MidiDevices devices(ports);
    ASSERT_EQ(devices.openDevices("", "Keys"), nullptr);
    // Of these five, two are queued: C0 05 and FE. The system-exclusive message, the lone F7 and
    // the bytes without a status are dropped.
    ports.deliver({0xC0, 0x05});
    ports.deliver({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    ports.deliver({0xF7});
    ports.deliver({0x3C, 0x40}); // no status byte
    ports.deliver({0xFE});
    // The queued messages must survive both this close and the reopening, since they are popped
    // after it.
    devices.closeDevices();
    ASSERT_EQ(devices.openDevices("", "Keys"), nullptr);

    uint8_t status, data1, data2;
    ASSERT_TRUE(devices.popInput(status, data1, data2));
    // Data bytes that the message did not have come out as 0.
    EXPECT_EQ((std::vector<int>{status, data1, data2}), (std::vector<int>{0xC0, 0x05, 0}));
    ASSERT_TRUE(devices.popInput(status, data1, data2));
    EXPECT_EQ((std::vector<int>{status, data1, data2}), (std::vector<int>{0xFE, 0, 0}));
    EXPECT_FALSE(devices.popInput(status, data1, data2));
}

TEST(MidiInputQueueTest, KeepsOrderAcrossBlocksAndStartsAgainWhenEmptied) {
    MidiInputQueue queue;
    uint32_t message;
    EXPECT_FALSE(queue.pop(message));
    // The second round shows that a queue emptied after several blocks can be filled again from
    // the start.
    for (int round = 0; round < 2; round++) {
        for (uint32_t i = 0; i < 2500; i++) // spans three blocks of 1024
            queue.push(i);
        for (uint32_t i = 0; i < 2500; i++) {
            ASSERT_TRUE(queue.pop(message));
            ASSERT_EQ(message, i);
        }
        EXPECT_FALSE(queue.pop(message));
    }
    // Interleaved pushes and pops across a block boundary.
    for (uint32_t i = 0; i < 1500; i++)
        queue.push(i);
    // Leaves 1000 to 1499 queued, so the next pushes meet a queue that has been read in part.
    for (uint32_t i = 0; i < 1000; i++)
        ASSERT_TRUE(queue.pop(message));
    for (uint32_t i = 1500; i < 2000; i++)
        queue.push(i);
    // Reads the rest of the first batch and then the second, which must follow without a gap or a
    // repeat.
    for (uint32_t i = 1000; i < 2000; i++) {
        ASSERT_TRUE(queue.pop(message));
        ASSERT_EQ(message, i);
    }
    EXPECT_FALSE(queue.pop(message));
}

} // namespace
