#include "platform/midi/builtin_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int RATE = 48000;

struct Stereo {
    std::vector<float> left, right;
    bool operator==(const Stereo &other) const = default;
    float peak() const {
        float most = 0;
        for (float v : left)
            most = std::max(most, std::fabs(v));
        for (float v : right)
            most = std::max(most, std::fabs(v));
        return most;
    }
};

class BuiltInSynthTest : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> fonts = platform::soundFontCandidates();
        if (fonts.empty())
            GTEST_SKIP() << "no General MIDI sound font is installed";
        // The small packaged font keeps the tests quick where it is installed.
        auto small = std::find_if(fonts.begin(), fonts.end(), [](const std::string &f) {
            return f.find("TimGM6mb") != std::string::npos;
        });
        font = small != fonts.end() ? *small : fonts.front();
        platform::configureBuiltInSynth(font, RATE);
        ::setenv("STUDIO_MIDI_OUTS", "Outside Synth", 1);
    }
    void TearDown() override { ::unsetenv("STUDIO_MIDI_OUTS"); }

    std::unique_ptr<platform::MidiOutputPort> openSynth() {
        std::string error;
        auto port = ports.openOutput(0, error);
        EXPECT_NE(port, nullptr) << error;
        return port;
    }

    static void send(platform::MidiOutputPort &port, uint8_t status, uint8_t data1, uint8_t data2) {
        std::string error;
        EXPECT_TRUE(port.sendShort(status | data1 << 8 | data2 << 16, error)) << error;
    }

    static void renderInto(platform::MidiOutputPort &port, Stereo &out, int sampleFrames) {
        size_t at = out.left.size();
        out.left.resize(at + static_cast<size_t>(sampleFrames));
        out.right.resize(at + static_cast<size_t>(sampleFrames));
        port.audio()->render(out.left.data() + at, out.right.data() + at, sampleFrames);
    }

    // A short phrase on a piano and a bass, rendered in pieces of the given lengths.
    Stereo phrase(const std::vector<int> &pieces) {
        auto port = openSynth();
        Stereo out;
        if (port == nullptr)
            return out;
        send(*port, 0xC1, 33, 0);
        send(*port, 0x90, 60, 100);
        send(*port, 0x91, 40, 110);
        for (int piece : pieces)
            renderInto(*port, out, piece);
        send(*port, 0x80, 60, 0);
        send(*port, 0xE1, 0x00, 0x50); // a bend while the bass sounds
        renderInto(*port, out, 2000);
        return out;
    }

    platform::BuiltInSynthPorts ports{platform::virtualMidiPorts()};
    std::string font;
};

TEST_F(BuiltInSynthTest, IsListedBeforeTheSystemsPortsAndOnlyItSynthesizes) {
    ASSERT_EQ(ports.outputCount(), 2u);
    std::string name;
    ASSERT_TRUE(ports.outputName(0, name));
    EXPECT_EQ(name, platform::BUILT_IN_SYNTH_NAME);
    ASSERT_TRUE(ports.outputName(1, name));
    EXPECT_EQ(name, "Outside Synth");
    std::string error;
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "builtin-synth-test.log";
    ::setenv("STUDIO_MIDI_LOG", log.c_str(), 1);
    auto outside = ports.openOutput(1, error);
    ::unsetenv("STUDIO_MIDI_LOG");
    std::filesystem::remove(log);
    ASSERT_NE(outside, nullptr) << error;
    EXPECT_EQ(outside->audio(), nullptr);
    auto synth = openSynth();
    ASSERT_NE(synth, nullptr);
    EXPECT_NE(synth->audio(), nullptr);
}

TEST_F(BuiltInSynthTest, SoundsOnlyTheNotesItIsSent) {
    auto port = openSynth();
    ASSERT_NE(port, nullptr);
    Stereo quiet;
    renderInto(*port, quiet, 4800);
    EXPECT_LT(quiet.peak(), 1e-6f); // no note: nothing above the reverb's rounding noise

    Stereo note;
    send(*port, 0x90, 60, 100);
    renderInto(*port, note, 4800);
    EXPECT_GT(note.peak(), 0.01f);

    // A reset silences the note; after its release the output dies away.
    port->reset();
    Stereo after;
    renderInto(*port, after, RATE * 3);
    Stereo tail;
    tail.left.assign(after.left.end() - 4800, after.left.end());
    tail.right.assign(after.right.end() - 4800, after.right.end());
    EXPECT_LT(tail.peak(), 0.001f);
}

// The same messages give the same samples, whatever the lengths of the render calls and however
// often the synthesizer was opened before: a render is the same on every run.
TEST_F(BuiltInSynthTest, SameMessagesGiveTheSameSamples) {
    Stereo first = phrase({RATE});
    ASSERT_GT(first.peak(), 0.01f);
    EXPECT_EQ(phrase({RATE}), first);
    EXPECT_EQ(phrase({1365, 1366, 7, 64, RATE - 1365 - 1366 - 7 - 64}), first);
}

TEST_F(BuiltInSynthTest, OneUserAtATime) {
    auto first = openSynth();
    ASSERT_NE(first, nullptr);
    std::string error;
    EXPECT_EQ(ports.openOutput(0, error), nullptr);
    EXPECT_FALSE(error.empty());
    first.reset();
    EXPECT_NE(openSynth(), nullptr);
}

TEST_F(BuiltInSynthTest, AFontThatCannotBeLoadedIsReportedByItsPath) {
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    std::string notAFont = (folder / "builtin-synth-not-a-font.sf2").string();
    std::ofstream(notAFont) << "RIFF, but not a sound font";
    for (const std::string &path : {notAFont, (folder / "builtin-synth-missing.sf2").string()}) {
        SCOPED_TRACE(path);
        platform::configureBuiltInSynth(path, RATE);
        std::string error;
        EXPECT_EQ(ports.openOutput(0, error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::filesystem::remove(notAFont);
    platform::configureBuiltInSynth(font, RATE);
    EXPECT_NE(openSynth(), nullptr);
}

TEST(BuiltInSynthName, AnyBeginningOfItsNameChoosesIt) {
    const struct {
        const char *name;
        bool chooses;
    } cases[] = {
        {"Built-in synthesizer", true},    {"built-IN", true},     {"B", true}, {"", false}, {nullptr, false},
        {"Built-in synthesizer 2", false}, {"FLUID Synth", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::namesBuiltInSynth(c.name), c.chooses) << (c.name ? c.name : "(null)");
}

} // namespace
