// A song with piano and band rendered to a file: the band plays on the built-in synthesizer in the
// channel without the tape signal, in step with the piano, the same on every run, never clipping,
// and never on a live port unless the user names one for the run.
#include "tests/endtoend/band_song.h"
#include "tests/endtoend/studio_run.h"
#include "tests/endtoend/tape_demodulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using studiorun::Audio;
using studiorun::StudioResult;

constexpr int RATE = 48000;
constexpr int BIT_RATE = 4500;
constexpr int LEAD_IN_FRAMES = 5;
constexpr int DISPLAY_SYNC_MS = 1477;
constexpr int MIDI_SYNC_MS = 500;

int peakOf(const std::vector<int16_t> &samples) {
    int peak = 0;
    for (int16_t v : samples)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

class RenderedBand : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio")) << "studio is not built";
        // The small packaged font where it is installed: it loads in a moment.
        for (const char *candidate :
             {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
            if (fs::exists(candidate)) {
                font = candidate;
                break;
            }
        if (font.empty())
            GTEST_SKIP() << "no General MIDI sound font is installed";
        song = session.path("band.mid");
        ASSERT_TRUE(bandsong::save(song, {}));
    }

    // Renders songPath (the band song when empty) to the file name in the session's folder.
    Audio render(const std::string &name, const std::vector<std::string> &arguments,
                 StudioResult *result = nullptr, const std::string &songPath = {}) {
        std::string output = session.path(name);
        // Without the Superscan display the tape signal holds only the song: the display's
        // messages follow the clock.
        std::vector<std::string> all = {"--set", "SynthSoundFont=" + font,
                                        "--set", "SuperscanMode=0",
                                        "--set", "DisplaySyncOffset=" + std::to_string(DISPLAY_SYNC_MS),
                                        "--set", "MIDISyncOffset=" + std::to_string(MIDI_SYNC_MS)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.insert(all.end(), {"-o", output, songPath.empty() ? song : songPath});
        StudioResult run = session.run(all);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (result != nullptr)
            *result = run;
        Audio audio;
        std::string error;
        EXPECT_TRUE(studiorun::readAudio(output, audio, error)) << error;
        return audio;
    }

    studiorun::StudioSession session;
    std::string font;
    std::string song;
};

TEST_F(RenderedBand, IsTheSameOnEveryRunAndLeavesTheTapeSignalAlone) {
    Audio first = render("first.wav", {});
    render("second.wav", {});
    EXPECT_EQ(studiorun::readBytes(session.path("first.wav")),
              studiorun::readBytes(session.path("second.wav")));
    EXPECT_GT(peakOf(first.left), 1000) << "the band is missing";

    Audio withoutMidi = render("no-midi.wav", {"--no-midi"});
    EXPECT_EQ(peakOf(withoutMidi.left), 0);
    EXPECT_EQ(first.right, withoutMidi.right);
    tapecheck::FrameStream frames =
        tapecheck::framesFromBits(tapecheck::demodulate(first.right, first.sampleRate, BIT_RATE).bits);
    tapecheck::FrameStream reference = tapecheck::framesFromBits(
        tapecheck::demodulate(withoutMidi.right, withoutMidi.sampleRate, BIT_RATE).bits);
    ASSERT_TRUE(frames.synchronised);
    EXPECT_GT(frames.frames.size(), 200u);
    EXPECT_EQ(frames.frames, reference.frames);

    // With SwapChannels the band moves to the right channel and the signal to the left.
    Audio swapped = render("swapped.wav", {"--set", "SwapChannels=1"});
    EXPECT_EQ(swapped.right, first.left);
    EXPECT_EQ(swapped.left, first.right);
}

// The band against the same song without its piano, rendered by the fluidsynth program with the
// same font: the two sounds match best when ours is shifted by the lead-in and the MIDI delay.
TEST_F(RenderedBand, PlaysInStepBehindTheMidiDelay) {
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the fluidsynth program is not installed";
    std::string bandOnly = session.path("band only.mid");
    ASSERT_TRUE(bandsong::save(bandOnly, {.withPiano = false}));
    std::string referencePath = session.path("reference.wav");
    std::string command = "fluidsynth -n -i -q -r " + std::to_string(RATE) + " -T wav -O s16 -F '" +
                          referencePath + "' '" + font + "' '" + bandOnly + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Audio reference;
    std::string error;
    ASSERT_TRUE(studiorun::readAudio(referencePath, reference, error)) << error;
    Audio ours = render("ours.wav", {});
    ASSERT_EQ(ours.sampleRate, RATE);

    std::vector<double> band(ours.left.begin(), ours.left.end());
    std::vector<double> wanted(reference.left.size());
    for (size_t i = 0; i < wanted.size(); i++)
        wanted[i] = double(reference.left[i]) + reference.right[i];

    // Messages made in the first frame of the song go out after the lead-in, once the MIDI output
    // has waited for the piano and MIDI delays.
    const double msPerFrame = 1000.0 * 128 / BIT_RATE;
    int delayFrames = 0;
    while (delayFrames * msPerFrame < DISPLAY_SYNC_MS + MIDI_SYNC_MS)
        delayFrames++;
    const double samplesPerFrame = double(RATE) * 128 / BIT_RATE;
    // The reference program starts its song a synthesizer block after its file starts (the first
    // sample above its dither noise is its first sound): our delay is counted from there.
    long referenceOnset = 0;
    while (referenceOnset < static_cast<long>(wanted.size()) &&
           std::fabs(wanted[static_cast<size_t>(referenceOnset)]) < 8)
        referenceOnset++;
    ASSERT_LT(referenceOnset, RATE / 100);
    const long expectedLag = std::lround((LEAD_IN_FRAMES + delayFrames) * samplesPerFrame) - referenceOnset;

    double wantedEnergy = 0;
    for (double v : wanted)
        wantedEnergy += v * v;
    ASSERT_GT(wantedEnergy, 0);
    // Normalised correlation of band[lag + t] with wanted[t], every step-th sample.
    auto correlation = [&](long lag, size_t step) {
        double product = 0, energy = 0;
        for (size_t t = 0; t < wanted.size(); t += step) {
            long at = lag + static_cast<long>(t);
            double v = at >= 0 && at < static_cast<long>(band.size()) ? band[static_cast<size_t>(at)] : 0;
            product += v * wanted[t];
            energy += v * v;
        }
        return energy > 0 ? product / std::sqrt(energy * wantedEnergy / static_cast<double>(step)) : 0;
    };
    // A coarse search over 150 ms either side, then every lag near its best.
    long best = 0;
    double bestValue = -1;
    const long window = RATE * 150 / 1000;
    for (long lag = expectedLag - window; lag <= expectedLag + window; lag += 4) {
        double value = correlation(lag, 4);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    const long coarse = best;
    for (long lag = coarse - 8; lag <= coarse + 8; lag++) {
        double value = correlation(lag, 1);
        if (lag == coarse - 8 || value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    EXPECT_GT(bestValue, 0.9);
    EXPECT_LE(std::abs(best - expectedLag), RATE / 1000)
        << "best lag " << best << " samples, expected " << expectedLag;
}

TEST_F(RenderedBand, NeverClipsAtFullGain) {
    std::string dense = session.path("dense.mid");
    ASSERT_TRUE(bandsong::save(dense, {.seconds = 4, .dense = true}));
    Audio loud = render("loud.wav", {"--set", "SynthGain=400"}, nullptr, dense);
    int peak = peakOf(loud.left);
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 20000) << "the limiter should only hold the peaks, not the whole song, down";
}

// A render to a file never plays on a live port from the stored setting; a port named for the run
// gets the song, with a warning that it comes faster than real time.
TEST_F(RenderedBand, ReachesALivePortOnlyWhenTheRunNamesIt) {
    session.env("STUDIO_MIDI_OUTS", "Live Synth");
    std::string log = session.path("midi.log");
    session.env("STUDIO_MIDI_LOG", log);
    const struct {
        std::vector<std::string> arguments;
        bool live;
    } cases[] = {
        {{"--set", "MIDIOutDevName=Live Synth"}, false},
        {{"--midi-out", "Live Synth"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        fs::remove(log);
        StudioResult result;
        Audio audio = render("live.wav", c.arguments, &result);
        EXPECT_EQ(!studiorun::readLines(log).empty(), c.live);
        EXPECT_EQ(result.err.find("faster than real time") != std::string::npos, c.live) << result.err;
        EXPECT_EQ(peakOf(audio.left) > 0, !c.live);
    }
}

// The synthesizer is made (and its sound font loaded) only for a song that plays a note on it:
// neither a Pianocorder song nor a MIDI song all of whose channels go to the piano starts it.
TEST_F(RenderedBand, StartsOnlyForASongThatPlaysOnIt) {
    std::string log = session.path("debug.log");
    session.env("STUDIO_DEBUG_LOG", log);
    const struct {
        std::string song;
        bool starts;
    } cases[] = {
        {studiorun::examplesFolder() + "/minuet.pc", false},
        {studiorun::examplesFolder() + "/minuet.mid", false},
        {song, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.song);
        fs::remove(log);
        // The settings as a new user has them.
        StudioResult run = session.run({"-q", "-o", session.path("out.wav"), c.song});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        bool started = false;
        for (const std::string &line : studiorun::readLines(log))
            started =
                started || line.find("built-in synthesizer: loading the sound font") != std::string::npos;
        EXPECT_EQ(started, c.starts);
    }
}

// A run without a window loads neither the window system nor the windowed mode, and only a song
// that plays on the synthesizer loads FluidSynth (which brings SDL2 with it); the dynamic
// loader's own report names every library loaded.
TEST_F(RenderedBand, RunsLoadOnlyTheLibrariesTheyUse) {
    session.env("LD_DEBUG", "files");
    const std::string pianocorderSong = studiorun::examplesFolder() + "/minuet.pc";
    const struct {
        std::vector<std::string> arguments;
        bool synthesizer;
    } cases[] = {
        {{"--info", song}, false},
        {{"--info", "--format", "json", pianocorderSong}, false},
        {{"-o", session.path("out.wav"), pianocorderSong}, false},
        {{"-o", session.path("out.wav"), song}, true},
    };
    // A report line "file=PATH [0];  needed by ..." or "... dynamically loaded by ...", PATH a name
    // or a full path.
    auto loads = [](const StudioResult &run, const std::string &library) {
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            size_t file = line.find("file=");
            if (file == std::string::npos)
                continue;
            std::string path = line.substr(file + 5, line.find(' ', file) - file - 5);
            if (path.substr(path.rfind('/') + 1).starts_with(library))
                return true;
        }
        return false;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        std::vector<std::string> arguments = {"-q", "--set", "SynthSoundFont=" + font};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        StudioResult run = session.run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(loads(run, "libzentil.so")) << "the loader's report is missing";
        for (const char *library : {"libQt6Core", "libplatform_qt.so", "libzentil_gui.so"})
            EXPECT_FALSE(loads(run, library)) << library;
        EXPECT_EQ(loads(run, "libfluidsynth"), c.synthesizer);
        if (!c.synthesizer)
            EXPECT_FALSE(loads(run, "libSDL2"));
    }
}

// The band's samples stay those the synthesizer gave before it learnt to rest in silence: a
// checksum of the band channel of the band song with the small packaged font, taken then.
TEST_F(RenderedBand, BandChannelIsTheSampleForSampleAsBefore) {
    constexpr uintmax_t SMALL_FONT_SIZE = 5969788;
    constexpr uint64_t BAND_CHANNEL_CHECKSUM = 0x7297cddcb95a686cULL;
    std::error_code error;
    if (font.find("TimGM6mb") == std::string::npos || fs::file_size(font, error) != SMALL_FONT_SIZE)
        GTEST_SKIP() << "the checksum was taken with TimGM6mb.sf2 of " << SMALL_FONT_SIZE << " bytes";
    if (std::system("fluidsynth --version 2>/dev/null | grep -q 'FluidSynth runtime version 2.3.1'") != 0)
        GTEST_SKIP() << "the checksum was taken with FluidSynth 2.3.1";
    Audio band = render("band.wav", {});
    uint64_t checksum = 0xcbf29ce484222325ULL; // FNV-1a over the samples, low byte first
    for (int16_t sample : band.left)
        for (int shift : {0, 8}) {
            checksum ^= static_cast<uint8_t>(static_cast<uint16_t>(sample) >> shift);
            checksum *= 0x100000001b3ULL;
        }
    EXPECT_GT(peakOf(band.left), 1000);
    EXPECT_EQ(checksum, BAND_CHANNEL_CHECKSUM) << std::hex << checksum;
}

// With a preview the piano part sounds in place of the tape signal: apart on that channel beside
// the unchanged band, or mixed with the band on both channels.
TEST_F(RenderedBand, PreviewPlaysThePianoInPlaceOfTheTapeSignal) {
    Audio plain = render("plain.wav", {});
    Audio apart = render("apart.wav", {"--preview", "apart"});
    EXPECT_EQ(apart.left, plain.left);
    ASSERT_EQ(apart.right.size(), plain.right.size());
    EXPECT_FALSE(
        tapecheck::framesFromBits(tapecheck::demodulate(apart.right, RATE, BIT_RATE).bits).synchronised);
    EXPECT_GT(peakOf(apart.right), 300) << "the piano is missing";

    Audio mixed = render("mixed.wav", {"--preview", "mixed"});
    EXPECT_EQ(mixed.left, mixed.right);
    EXPECT_NE(mixed.left, plain.left);

    // A piano-only song has a silent band channel until the preview adds the piano.
    std::string minuet = studiorun::examplesFolder() + "/minuet.mid";
    EXPECT_EQ(peakOf(render("minuet.wav", {}, nullptr, minuet).left), 0);
    EXPECT_GT(peakOf(render("minuet preview.wav", {"--preview", "mixed"}, nullptr, minuet).left), 300);
}

} // namespace
