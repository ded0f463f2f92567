// The windowed mode end to end, as a person uses it: a song of steady notes plays to a virtual
// MIDI port and into a WAV file; the control window opens from its toolbar icon, the tempo slider
// is dragged to its fast end and then to its slow end, and the notes on the MIDI output and the
// keys in the tape signal come closer together and then further apart; the icon closes the
// window again.
#include "tests/host/gui/windowed_session.h"

#include <QDockWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "tests/endtoend/tape_demodulator.h"
#include "tests/host/host_fixture.h"
#include "tests/support/song_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

using guisession::Step;

constexpr int PULSE_NOTE = 60;
constexpr int BASS_NOTE = 40;
constexpr double PULSE_SECONDS = 0.25; // at the song's own tempo

// A note every quarter of a second for half a minute, on the piano (which plays from the tape
// signal) and on a bass (which plays from the MIDI output).
support::Bytes pulseSong() {
    using support::operator+;
    support::Bytes events = support::setTempo(0, 500000) + support::shortEvent(0, {0xC1, 33});
    for (int beat = 0; beat < 120; beat++)
        events = events + support::shortEvent(beat == 0 ? 0 : 192, {0x90, PULSE_NOTE, 100}) +
                 support::shortEvent(0, {0x91, BASS_NOTE, 100}) +
                 support::shortEvent(48, {0x80, PULSE_NOTE, 0}) +
                 support::shortEvent(0, {0x81, BASS_NOTE, 0});
    return support::midiSong(events);
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> intervals(const std::vector<double> &times) {
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); i++)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

// When the pulse key goes down in the tape signal, in seconds of the recording.
std::vector<double> keyOnsets(const std::string &wavPath) {
    hosttest::SoundFile sound;
    if (!hosttest::readSoundFile(wavPath, sound) || sound.channels != 2)
        return {};
    std::vector<int16_t> tape;
    for (size_t i = 1; i < sound.samples.size(); i += 2)
        tape.push_back(static_cast<int16_t>(sound.samples[i] >> 16));
    constexpr double BIT_RATE = 4500;
    tapecheck::FrameStream stream =
        tapecheck::framesFromBits(tapecheck::demodulate(tape, sound.sampleRate, BIT_RATE).bits);
    const int bit = 16 + (PULSE_NOTE - 25);
    std::vector<double> onsets;
    bool down = false;
    for (size_t index = 0; index < stream.frames.size(); index++) {
        bool now = (stream.frames[index][static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8))) != 0;
        if (now && !down)
            onsets.push_back((stream.bitsBeforeFirstFrame + index * 128) / BIT_RATE);
        down = now;
    }
    return onsets;
}

struct Phases {
    double playing = -1, fast = -1, slow = -1, closed = -1;
};

// The events of each phase, in wall-clock seconds. A change of tempo reaches an output only after
// the notes already on their way through its delay: that delay is taken from when the first
// event came out (which also counts the lead-in, so a little more), and the edges of each phase
// are left out.
struct PhaseEvents {
    std::vector<double> plain, fast, slow;
    double plainSeconds = 0, slowSeconds = 0;
};

PhaseEvents phases(const std::vector<double> &events, const Phases &at) {
    PhaseEvents split;
    if (events.empty())
        return split;
    const double delay = events.front() - at.playing;
    constexpr double EDGE = 0.3, LEAD_IN_ALLOWANCE = 0.6;
    auto between = [&](double from, double to) {
        std::vector<double> part;
        std::copy_if(events.begin(), events.end(), std::back_inserter(part),
                     [&](double time) { return time >= from && time < to; });
        return part;
    };
    double plainFrom = at.playing + delay + EDGE, plainTo = at.fast + delay - LEAD_IN_ALLOWANCE;
    split.plain = between(plainFrom, plainTo);
    split.plainSeconds = plainTo - plainFrom;
    split.fast = between(at.fast + delay + EDGE, at.slow + delay - LEAD_IN_ALLOWANCE);
    // The recording and the MIDI output end when the window closes.
    double slowFrom = at.slow + delay + EDGE;
    split.slow = between(slowFrom, at.closed);
    split.slowSeconds = at.closed - slowFrom;
    return split;
}

void expectTempoFollowed(const std::vector<double> &events, const Phases &at, const char *what) {
    SCOPED_TRACE(what);
    PhaseEvents split = phases(events, at);
    ASSERT_GE(split.plain.size(), 4u);
    ASSERT_GE(split.fast.size(), 4u);
    ASSERT_GT(split.slowSeconds, 1.5);
    double plain = median(intervals(split.plain));
    EXPECT_NEAR(plain, PULSE_SECONDS, 0.06);
    EXPECT_LT(median(intervals(split.fast)), plain * 0.7);
    EXPECT_LT(split.slow.size() / split.slowSeconds, split.plain.size() / split.plainSeconds / 3);
}

TEST(WindowedSession, TheTempoSliderMovesTheMidiNotesAndTheTapeSignal) {
    guisession::WindowedSession session;
    support::TemporaryFolder songs{"studio-gui-song"};
    std::string song = songs.write("pulse.mid", pulseSong());
    std::string wav = session.path("played.wav");
    guisession::MidiNoteTimes midi(session.path("midi.log"));
    Phases at;
    platform::Window *tempoSlider = nullptr;
    int tempoSliderHeight = 0;
    auto after = [&](const double &mark, double seconds) {
        return [&session, &mark, seconds] { return mark >= 0 && session.seconds() >= mark + seconds; };
    };
    auto controlDock = [] { return guisession::shownDock("Pianocorder Control"); };

    std::vector<Step> steps = {
        {"the song plays", [] { return guisession::statusText().rfind("Playing", 0) == 0; },
         [&] { at.playing = session.seconds(); }},
        {"the control window's icon is there", [] { return guisession::toolbarIcon(0) != nullptr; },
         [] { guisession::clickCentre(*guisession::toolbarIcon(0)); }},
        {"the control window opens with its tempo slider",
         [&] {
             // The tempo slider runs across the window, 35 to 50 pixels from its top.
             QDockWidget *dock = controlDock();
             if (dock != nullptr)
                 tempoSlider = guisession::windowAt(*dock->widget(), QPoint(dock->widget()->width() / 2, 42));
             return tempoSlider != nullptr;
         },
         [&] { tempoSliderHeight = tempoSlider->clientRect().height(); }},
        {"the tempo slider is dragged to its fast end", after(at.playing, 3),
         [&] {
             int width = tempoSlider->clientRect().width();
             guisession::drag(*tempoSlider, {width / 2, 7}, {width + 40, 7});
             at.fast = session.seconds();
         }},
        {"the tempo slider is dragged to its slow end", after(at.fast, 3),
         [&] {
             int width = tempoSlider->clientRect().width();
             guisession::drag(*tempoSlider, {width - 3, 7}, {-40, 7});
             at.slow = session.seconds();
         }},
        {"the icon closes the control window", after(at.slow, 5),
         [&] {
             at.closed = session.seconds();
             guisession::clickCentre(*guisession::toolbarIcon(0));
         }},
        {"the control window is gone", [&] { return controlDock() == nullptr; },
         [] { guisession::mainWindow()->requestClose(); }},
    };
    int exitCode = session.run({"--gui", "-o", wav, "--midi-out", "Test Synth", song}, steps,
                               [&] { midi.poll(session.seconds()); });
    ASSERT_EQ(exitCode, 0) << session.errors();
    ASSERT_EQ(session.unfinished(), "") << session.errors();
    EXPECT_EQ(tempoSliderHeight, 15);
    expectTempoFollowed(midi.times(), at, "MIDI output");
    // The recording's time runs with the clock from the moment the song began to play.
    std::vector<double> onsets = keyOnsets(wav);
    for (double &onset : onsets)
        onset += at.playing;
    expectTempoFollowed(onsets, at, "tape signal");
}

} // namespace
