/*
 * Tests the built-in synthesizer as a MIDI output port: messages go in through sendShort and
 * samples come out of the port's audio side through render. The font and sample rate are
 * configured before a port is opened, and a port has to be destroyed before the next one can open.
 * Exact sample comparisons check that output depends on the messages and their positions, not on
 * how rendering is divided. A separately driven FluidSynth instance serves as the reference for
 * the stretches in which the synthesizer rests.
 */
#include "platform/midi/builtin_synth.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Used both for the synthesizer under test and for the reference; their samples could not be
// compared if the rates differed.
constexpr int RATE = 48000;

struct Stereo {
    std::vector<float> left, right;
    // Compares every float exactly, with no tolerance, as the repeatability test needs.
    bool operator==(const Stereo &other) const = default;
    // The largest magnitude in either channel, or 0 when nothing was rendered.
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
    // Without a font the test is skipped. The ports member is built before this runs, so the
    // outside port's name is picked up from the environment later than that.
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
        // Index 0 is the built-in synthesizer. A failed opening is recorded here, but null is
        // still returned, so callers check it before use.
        auto port = ports.openOutput(0, error);
        EXPECT_NE(port, nullptr) << error;
        return port;
    }

    static void send(platform::MidiOutputPort &port, uint8_t status, uint8_t data1, uint8_t data2) {
        std::string error;
        // The status goes in the lowest byte, then the two data bytes: 0x90, 60, 100 is sent as
        // 0x643C90.
        EXPECT_TRUE(port.sendShort(status | data1 << 8 | data2 << 16, error)) << error;
    }

    // Appends to what was rendered before, so successive calls build one continuous recording. The
    // pointers are taken after the resize, which may move the samples. The port must have an audio
    // side.
    static void renderInto(platform::MidiOutputPort &port, Stereo &out, int sampleFrames) {
        size_t at = out.left.size();
        out.left.resize(at + static_cast<size_t>(sampleFrames));
        out.right.resize(at + static_cast<size_t>(sampleFrames));
        port.audio()->render(out.left.data() + at, out.right.data() + at, sampleFrames);
    }

    // A short phrase on a piano and a bass, rendered in pieces of the given lengths.
    Stereo phrase(const std::vector<int> &pieces) {
        // The port closes when the phrase returns, so each call starts from a newly opened
        // synthesizer and the next call can open it again.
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
    // Removed before the assertion, which would leave the test early and the log behind.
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
    // The last 4800 frames are the final tenth of a second of the three rendered. No note-off was
    // sent, so the reset alone has to end the note.
    tail.left.assign(after.left.end() - 4800, after.left.end());
    tail.right.assign(after.right.end() - 4800, after.right.end());
    EXPECT_LT(tail.peak(), 0.001f);
}

// The same messages give the same samples, whatever the lengths of the render calls and however
// often the synthesizer was opened before: a render is the same on every run.
TEST_F(BuiltInSynthTest, SameMessagesGiveTheSameSamples) {
    Stereo first = phrase({RATE});
    // Two silent or empty results would also be equal, so the phrase has to be audible first.
    ASSERT_GT(first.peak(), 0.01f);
    EXPECT_EQ(phrase({RATE}), first);
    // The pieces add up to RATE again, so the note-off falls on the same sample. Lengths such as
    // 1365 and 7 are no multiples of FluidSynth's 64-frame block, so calls end inside a block.
    EXPECT_EQ(phrase({1365, 1366, 7, 64, RATE - 1365 - 1366 - 7 - 64}), first);
}

// What the built-in synthesizer does, done by a FluidSynth synthesizer of the same settings that
// renders every sample: resting before the first note and in a long pause, and waking again,
// must not change a single sample.
class AlwaysRendering {
  public:
    explicit AlwaysRendering(const std::string &font) {
        // The settings have to be in place before the synthesizer is created from them. One core
        // and no API locking suit a test that makes its calls from one thread.
        settings = new_fluid_settings();
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid_settings_setnum(settings, "synth.sample-rate", RATE);
        synth = new_fluid_synth(settings);
        fluid_synth_sfload(synth, font.c_str(), 1);
    }
    ~AlwaysRendering() {
        // The synthesizer goes first because it still refers to its settings.
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    fluid_synth_t *synth;
    fluid_settings_t *settings;
};

TEST_F(BuiltInSynthTest, RestingAndWakingChangeNoSample) {
    // Silence before the first note, a note, a pause long enough for the synthesizer to rest
    // (controllers arriving meanwhile), then more notes.
    struct Step {
        int renderFrames; // rendered before the message
        uint8_t status, data1, data2;
    };
    // The controllers on 0xB1 arrive before the first note and at the end of the six-second pause;
    // losing one while resting would change the notes that follow.
    const Step steps[] = {{0, 0xC1, 33, 0},        {7000, 0xB1, 91, 100},   {1365, 0x91, 40, 110},
                          {RATE / 2, 0x81, 40, 0}, {RATE * 6, 0xB1, 7, 90}, {1366, 0xE1, 0, 0x50},
                          {RATE, 0x91, 45, 100},   {RATE / 3, 0x81, 45, 0}};
    auto port = openSynth();
    ASSERT_NE(port, nullptr);
    AlwaysRendering reference(font);
    Stereo ours, theirs;
    auto renderTheirs = [&](int frames) {
        size_t at = theirs.left.size();
        theirs.left.resize(at + static_cast<size_t>(frames));
        theirs.right.resize(at + static_cast<size_t>(frames));
        // A last one-second call of 48000 frames becomes eleven blocks of 4096 and one of 2944.
        for (int done = 0; done < frames; done += 4096) {
            int length = std::min(4096, frames - done);
            fluid_synth_write_float(reference.synth, length, theirs.left.data() + at + done, 0, 1,
                                    theirs.right.data() + at + done, 0, 1);
        }
    };
    for (const Step &step : steps) {
        // Both sides advance by the same pieces, so each message reaches them at the same sample.
        // 7000 frames are five pieces of 1365 and one of 175; with 0 frames the message is sent at
        // once.
        for (int done = 0; done < step.renderFrames; done += 1365) {
            int length = std::min(1365, step.renderFrames - done);
            renderInto(*port, ours, length);
            renderTheirs(length);
        }
        send(*port, step.status, step.data1, step.data2);
        uint8_t channel = step.status & 0x0F;
        switch (step.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(reference.synth, channel, step.data1);
            break;
        case 0x90:
            fluid_synth_noteon(reference.synth, channel, step.data1, step.data2);
            break;
        case 0xB0:
            fluid_synth_cc(reference.synth, channel, step.data1, step.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(reference.synth, channel, step.data1);
            break;
        case 0xE0:
            // The bend is a 14-bit value, low seven bits first: 0 and 0x50 give 10240, which is
            // 2048 above the centre of 8192.
            fluid_synth_pitch_bend(reference.synth, channel, step.data1 | step.data2 << 7);
            break;
        }
    }
    // Three more seconds let the last note die away, so its tail is compared as well.
    for (int i = 0; i < 3; i++) {
        renderInto(*port, ours, RATE);
        renderTheirs(RATE);
    }
    ASSERT_GT(theirs.peak(), 0.01f);
    // Where ours rested, theirs may only hold what no sample of 16 bits can show.
    ASSERT_EQ(ours.left.size(), theirs.left.size());
    size_t differing = 0;
    for (size_t i = 0; i < ours.left.size(); i++) {
        if (ours.left[i] == theirs.left[i] && ours.right[i] == theirs.right[i])
            continue;
        // A sample may differ only where ours is zero and the reference is below 2e-6, far less
        // than one 16-bit step of about 3e-5.
        differing++;
        ASSERT_EQ(ours.left[i], 0.0f) << "at sample " << i;
        ASSERT_LT(std::fabs(theirs.left[i]) + std::fabs(theirs.right[i]), 2e-6f) << "at sample " << i;
    }
    // Without a differing sample the synthesizer may have rendered throughout, and the comparison
    // would say nothing about resting.
    EXPECT_GT(differing, 0u) << "the synthesizer never rested";
}

TEST_F(BuiltInSynthTest, OneUserAtATime) {
    auto first = openSynth();
    ASSERT_NE(first, nullptr);
    std::string error;
    EXPECT_EQ(ports.openOutput(0, error), nullptr);
    EXPECT_FALSE(error.empty());
    // This destroys the port and so frees the synthesizer; the port's own reset, called with an
    // arrow, only silences it.
    first.reset();
    EXPECT_NE(openSynth(), nullptr);
}

TEST_F(BuiltInSynthTest, AFontThatCannotBeLoadedIsReportedByItsPath) {
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    std::string notAFont = (folder / "builtin-synth-not-a-font.sf2").string();
    std::ofstream(notAFont) << "RIFF, but not a sound font";
    for (const std::string &path : {notAFont, (folder / "builtin-synth-missing.sf2").string()}) {
        SCOPED_TRACE(path);
        // Configuring does not report a bad path; the error comes from opening the port.
        platform::configureBuiltInSynth(path, RATE);
        std::string error;
        EXPECT_EQ(ports.openOutput(0, error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::filesystem::remove(notAFont);
    // Opening with the good font again shows that the failed attempts did not leave the
    // synthesizer in use.
    platform::configureBuiltInSynth(font, RATE);
    EXPECT_NE(openSynth(), nullptr);
}

// The given text has to be a beginning of the synthesizer's name, not the other way round, so a
// longer name with " 2" does not match. Empty and null choose nothing. No fixture is used, so this
// also runs where no font is installed.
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
