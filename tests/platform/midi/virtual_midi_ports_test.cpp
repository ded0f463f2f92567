/*
 * Drives the MIDI ports that are configured through environment variables, using real files in a
 * temporary folder: sent messages are read back from a log as hex text, and hex lines written to a
 * feed come back through an input callback. Port names, log and feed come from the environment, so
 * a test sets the variables before it opens a port, and the fixture clears them before and after.
 * Input arrives on another thread, so a Received object gathers it under a mutex and lets the test
 * wait for it. The last two tests cover the choice between virtual and ALSA ports and the ALSA
 * ports themselves.
 */
#include "platform/midi/builtin_synth.h"
#include "platform/midi/midi_ports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using platform::MidiInputPort;
using platform::MidiOutputPort;
using platform::MidiPorts;

namespace {

// Collects what arrives on an input, with the thread it arrived on.
struct Received {
    // Guards both vectors, which grow together: threads[i] is the thread that delivered
    // messages[i].
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::vector<uint8_t>> messages;
    std::vector<std::thread::id> threads;

    // Being static, it can be passed as a plain function, and the collector travels as the context
    // pointer. The collector must outlive the open input, so the tests declare it before the port
    // and it is destroyed after it.
    static void callback(const uint8_t *bytes, size_t length, void *context) {
        auto *self = static_cast<Received *>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        // Copies the bytes during the call, so nothing here depends on how long the sender keeps
        // its buffer.
        self->messages.emplace_back(bytes, bytes + length);
        self->threads.push_back(std::this_thread::get_id());
        self->arrived.notify_all();
    }

    // Waits (bounded) until at least count messages have arrived; returns what has.
    std::vector<std::vector<uint8_t>> waitFor(size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is checked before sleeping, so earlier messages are not missed and
        // waitFor(0) returns a snapshot at once. After a timeout the shorter list comes back and
        // the caller's size check fails, instead of the test hanging.
        arrived.wait_for(guard, std::chrono::seconds(5), [&] { return messages.size() >= count; });
        return messages;
    }
};

class VirtualMidiPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's log and feed.
        folder =
            fs::temp_directory_path() / ("midi-ports-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, and a log or feed left under the same name would mix into this
        // run.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char *name :
             {"STUDIO_MIDI_OUTS", "STUDIO_MIDI_INS", "STUDIO_MIDI_LOG", "STUDIO_MIDI_FEED"})
            ::unsetenv(name);
    }
    void TearDown() override {
        for (const char *name :
             {"STUDIO_MIDI_OUTS", "STUDIO_MIDI_INS", "STUDIO_MIDI_LOG", "STUDIO_MIDI_FEED"})
            ::unsetenv(name);
        fs::remove_all(folder);
    }

    std::string path(const char *name) const { return (folder / name).string(); }

    static std::string readAll(const std::string &file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The stream closes on return, so the text has left its buffer and a reader of the file can
    // see it when the test goes on.
    static void write(const std::string &file, const std::string &text, bool append = false) {
        std::ofstream out(file, append ? std::ios::app : std::ios::trunc);
        out << text;
    }

    // Bound before SetUp runs, yet the tests see names they set later, so the port list has to
    // follow the environment at the time of each call.
    MidiPorts &ports = platform::virtualMidiPorts();
    fs::path folder;
};

TEST_F(VirtualMidiPortsTest, NamesComeFromTheEnvironmentWithoutEmptyOnes) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth A;;Synth B;", 1);
    ::setenv("STUDIO_MIDI_INS", "Keyboard", 1);
    // The empty entries between the doubled separators and after the last one get no index: Synth
    // B is output 1, and index 2 is already out of range.
    ASSERT_EQ(ports.outputCount(), 2u);
    ASSERT_EQ(ports.inputCount(), 1u);
    std::string name;
    ASSERT_TRUE(ports.outputName(1, name));
    EXPECT_EQ(name, "Synth B");
    ASSERT_TRUE(ports.inputName(0, name));
    EXPECT_EQ(name, "Keyboard");
    EXPECT_FALSE(ports.outputName(2, name));

    ::unsetenv("STUDIO_MIDI_OUTS");
    EXPECT_EQ(ports.outputCount(), 0u);
    std::string error;
    EXPECT_EQ(ports.openOutput(0, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(VirtualMidiPortsTest, OutputLogsEachMessageAsOneHexLine) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth A;Synth B", 1);
    ::setenv("STUDIO_MIDI_LOG", path("log").c_str(), 1);
    std::string error;
    // Both outputs write to the same log, so each line starts with the port's name and a tab, and
    // the lines keep the order of the sends across ports.
    auto a = ports.openOutput(0, error);
    auto b = ports.openOutput(1, error);
    ASSERT_NE(a, nullptr) << error;
    ASSERT_NE(b, nullptr) << error;

    // Only as many bytes as the status calls for go out.
    EXPECT_TRUE(a->sendShort(0x00407F90, error)); // note on, three bytes
    // The status is the lowest byte and the data follows upwards: 0x00FF05C3 gives C3, then 05. A
    // program change takes one data byte, so the FF above it is dropped.
    EXPECT_TRUE(b->sendShort(0x00FF05C3, error)); // program change, two bytes
    EXPECT_TRUE(a->sendShort(0x00FFFFF8, error)); // clock, one byte
    const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(b->sendLong(sysex, sizeof sysex, error));
    // A reset adds no line of its own: the log compared below holds just the four sends.
    a->reset();

    EXPECT_EQ(readAll(path("log")), "Synth A\t90 7F 40\n"
                                    "Synth B\tC3 05\n"
                                    "Synth A\tF8\n"
                                    "Synth B\tF0 7E 7F 09 01 F7\n");
}

TEST_F(VirtualMidiPortsTest, OutputRefusesWhatIsNotAShortMessage) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_LOG", path("log").c_str(), 1);
    std::string error;
    auto out = ports.openOutput(0, error);
    ASSERT_NE(out, nullptr);
    // 0x0000403C has 3C in the status place, below 0x80 and so a data byte. F0 and F7 frame system
    // exclusive data, which goes through sendLong.
    for (uint32_t packed : {0x0000403Cu, 0x000000F0u, 0x000000F7u}) {
        error.clear();
        EXPECT_FALSE(out->sendShort(packed, error)) << std::hex << packed;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(out->sendLong(nullptr, 0, error));
    // readAll also gives an empty string for a file that does not exist, so this holds whether or
    // not opening the port created the log.
    EXPECT_EQ(readAll(path("log")), "");
}

TEST_F(VirtualMidiPortsTest, OpenFailsWithTheSystemTextWhenItsFileIsUnusable) {
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_INS", "Keyboard", 1);
    // The parent folder does not exist, so the path can neither be created for the log nor read as
    // a feed.
    std::string missing = path("no-such-folder/file");
    ::setenv("STUDIO_MIDI_LOG", missing.c_str(), 1);
    ::setenv("STUDIO_MIDI_FEED", missing.c_str(), 1);
    Received received;
    std::string error;
    EXPECT_EQ(ports.openOutput(0, error), nullptr);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(ports.openInput(0, &Received::callback, &received, error), nullptr);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

TEST_F(VirtualMidiPortsTest, FeedArrivesAfterStartOnTheLayersThread) {
    ::setenv("STUDIO_MIDI_INS", "Keyboard", 1);
    ::setenv("STUDIO_MIDI_FEED", path("feed").c_str(), 1);
    // Two of these five lines are messages; the comment, the blank line and the text that is not
    // hex are skipped. Lowercase digits count too: 3c arrives as 0x3C.
    write(path("feed"), "# a comment\n90 3c 40\n\n  not hex\nF0 7E 7F 06 01 F7\n");
    Received received;
    std::string error;
    auto in = ports.openInput(0, &Received::callback, &received, error);
    ASSERT_NE(in, nullptr) << error;
    // Leaves time for a reader that wrongly runs before start to deliver something, otherwise the
    // empty list would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(received.waitFor(0).empty()) << "delivered before start";

    ASSERT_TRUE(in->start(error));
    auto messages = received.waitFor(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (std::vector<uint8_t>{0x90, 0x3C, 0x40}));
    EXPECT_EQ(messages[1], (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    EXPECT_NE(received.threads[0], std::this_thread::get_id());

    // Lines appended later arrive too, a last line without its line break included.
    write(path("feed"), "80 3C 00\nB0 40 7F", true);
    messages = received.waitFor(4);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2], (std::vector<uint8_t>{0x80, 0x3C, 0x00}));
    EXPECT_EQ(messages[3], (std::vector<uint8_t>{0xB0, 0x40, 0x7F}));

    // A feed written anew is read from its beginning again.
    write(path("feed"), "C0 07\n");
    // The file now holds six bytes, fewer than were already read, so a reader that kept its old
    // offset would find nothing new.
    messages = received.waitFor(5);
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[4], (std::vector<uint8_t>{0xC0, 0x07}));
}

TEST_F(VirtualMidiPortsTest, StoppedInputDeliversNothingUntilStartedAgain) {
    ::setenv("STUDIO_MIDI_INS", "Keyboard", 1);
    ::setenv("STUDIO_MIDI_FEED", path("feed").c_str(), 1);
    write(path("feed"), "90 3C 40\n");
    Received received;
    std::string error;
    auto in = ports.openInput(0, &Received::callback, &received, error);
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(in->start(error));
    ASSERT_EQ(received.waitFor(1).size(), 1u);

    in->stop();
    write(path("feed"), "80 3C 00\n", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(received.waitFor(0).size(), 1u);

    ASSERT_TRUE(in->start(error));
    // The line appended while the input was stopped stays in the feed and arrives after the
    // restart, bringing the total to two.
    EXPECT_EQ(received.waitFor(2).size(), 2u);
    in.reset(); // joins the reader; a later append reaches no one
}

// The process's ports are the built-in synthesizer followed by the chosen system's outputs.
TEST(MidiPortsChoiceTest, VirtualOnlyWhenAskedFor) {
    ::setenv("STUDIO_MIDI_OUTS", "Only Virtual", 1);
    auto outputsOf = [](platform::MidiPorts &ports) {
        std::vector<std::string> names;
        std::string name;
        for (unsigned index = 0; index < ports.outputCount(); index++)
            if (ports.outputName(index, name))
                names.push_back(name);
        return names;
    };
    // The expected list is built from whatever ALSA offers on this machine, possibly nothing, so
    // the test does not depend on the hardware.
    std::vector<std::string> alsaOutputs{platform::BUILT_IN_SYNTH_NAME};
    for (std::string &name : outputsOf(platform::alsaMidiPorts()))
        alsaOutputs.push_back(std::move(name));
    ::setenv("STUDIO_MIDI", "virtual", 1);
    EXPECT_EQ(outputsOf(platform::midiPorts()),
              (std::vector<std::string>{platform::BUILT_IN_SYNTH_NAME, "Only Virtual"}));
    ::setenv("STUDIO_MIDI", "alsa", 1);
    EXPECT_EQ(outputsOf(platform::midiPorts()), alsaOutputs);
    ::unsetenv("STUDIO_MIDI");
    // With the variable unset the result equals that of "alsa", even though a virtual output name
    // is still set.
    EXPECT_EQ(outputsOf(platform::midiPorts()), alsaOutputs);
    ::unsetenv("STUDIO_MIDI_OUTS");
}

// This machine may have no sequencer: the ALSA ports must then list nothing and fail with a text.
TEST(AlsaMidiPortsTest, OpensOrFailsCleanly) {
    MidiPorts &ports = platform::alsaMidiPorts();
    unsigned outputs = ports.outputCount();
    for (unsigned i = 0; i < outputs; i++) {
        std::string name;
        if (ports.outputName(i, name)) {
            EXPECT_FALSE(name.empty());
        }
    }
    std::string error;
    std::unique_ptr<MidiOutputPort> out = ports.openOutput(0, error);
    // Either outcome passes: a port that opens has to take a message, and one that does not has to
    // leave an error text.
    if (out) {
        EXPECT_TRUE(out->sendShort(0x0000FEu, error)) << error; // active sensing is harmless
    } else {
        EXPECT_FALSE(error.empty());
    }
    Received received;
    error.clear();
    // The count is one past the last valid index, so this open has to fail with or without a
    // sequencer.
    std::unique_ptr<MidiInputPort> in =
        ports.openInput(ports.inputCount(), &Received::callback, &received, error);
    EXPECT_EQ(in, nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
