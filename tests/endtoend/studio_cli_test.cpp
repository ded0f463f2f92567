// studio as a new user runs it: the help, each demo song rendered to a WAV file, MIDI output
// through named ports, the Pianocorder interface, and songs that cannot be played.
#include "tests/endtoend/studio_run.h"
#include "tests/endtoend/tape_demodulator.h"

#include "tools/makedemo/note_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sndfile.h>

namespace {

namespace fs = std::filesystem;
using studiorun::Audio;
using studiorun::StudioResult;
using studiorun::StudioSession;
using testing::Contains;
using testing::HasSubstr;

std::string demoSong(const std::string &extension) {
    return studiorun::examplesFolder() + "/minuet." + extension;
}

NoteList demoNotes() {
    NoteList list;
    std::string error;
    EXPECT_TRUE(parseNoteList(studiorun::readText(demoSong("notes")), list, error)) << error;
    return list;
}

double demoSeconds(const NoteList &list) {
    double lastBeat = 0;
    for (const ListedNote &note : list.notes)
        lastBeat = std::max(lastBeat, note.startBeat + note.lengthBeats);
    return lastBeat * 60.0 / list.tempoBpm;
}

// Frame bit of a key, as the frame layout places notes 25..104.
int keyBit(int note) {
    return note <= 64 ? 16 + (note - 25) : 72 + (note - 65);
}
bool keyDown(const tapecheck::Frame &frame, int note) {
    int bit = keyBit(note);
    return (frame[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

// How often each key goes down over the frames: one stroke per note the piano plays.
std::map<int, int> strokes(const std::vector<tapecheck::Frame> &frames) {
    std::map<int, int> count;
    for (int note = 25; note <= 104; note++)
        for (size_t i = 0; i < frames.size(); i++)
            if (keyDown(frames[i], note) && (i == 0 || !keyDown(frames[i - 1], note)))
                count[note]++;
    return count;
}

std::map<int, int> notesPerKey(const NoteList &list) {
    std::map<int, int> count;
    for (const ListedNote &note : list.notes)
        count[note.note]++;
    return count;
}

class StudioCommandLine : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(studiorun::binFolder().empty()) << "STUDIO_BIN_DIR is not set";
        ASSERT_TRUE(fs::exists(fs::path(studiorun::binFolder()) / "studio")) << "studio is not built";
    }

    // Renders a song to a WAV file and reads it back.
    Audio render(const std::string &song, std::vector<std::string> settings = {}, int exitCode = 0) {
        std::string output = session.path("song.wav");
        settings.insert(settings.end(), {"-q", "-o", output, song});
        StudioResult result = session.run(settings);
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        Audio audio;
        std::string error;
        EXPECT_TRUE(studiorun::readAudio(output, audio, error)) << error;
        return audio;
    }

    StudioSession session;
};

TEST_F(StudioCommandLine, HelpNamesTheOptionsAndSucceeds) {
    StudioResult result = session.run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, HasSubstr("Usage: studio [options] FILE|FOLDER..."));
    for (const char *option : {"--output", "--set NAME=VALUE", "--profile", "--quiet"})
        EXPECT_THAT(result.out, HasSubstr(option));
    EXPECT_TRUE(session.messageBoxes().empty());
}

// Every kind of demo song plays whole on the piano: each note of the song is one stroke of its key
// in the tape signal, and the file is as long as the song plus the lead-in and the closing pause.
TEST_F(StudioCommandLine, RendersEachDemoSongKindToATapeSignalWav) {
    NoteList list = demoNotes();
    for (const char *kind : {"pc", "mid", "esq"}) {
        SCOPED_TRACE(kind);
        Audio audio = render(demoSong(kind));
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_GT(audio.seconds(), demoSeconds(list) + 2);
        EXPECT_LT(audio.seconds(), demoSeconds(list) + 12);
        EXPECT_TRUE(std::all_of(audio.left.begin(), audio.left.end(), [](int16_t v) { return v == 0; }))
            << "the left channel carries no tape signal";

        tapecheck::DemodulatedSignal signal = tapecheck::demodulate(audio.right, 48000, 4500);
        EXPECT_EQ(signal.badHalfWaves, 0);
        EXPECT_EQ(signal.silentGaps, 0);
        EXPECT_NEAR(signal.bitsPerSecond, 4500, 2);
        tapecheck::FrameStream stream = tapecheck::framesFromBits(signal.bits);
        ASSERT_TRUE(stream.synchronised);
        EXPECT_EQ(stream.bitsBeforeFirstFrame, 0u);
        EXPECT_EQ(stream.bitsAfterLastFrame, 0u);
        EXPECT_EQ(strokes(stream.frames), notesPerKey(list));
    }
}

TEST_F(StudioCommandLine, SwapChannelsMovesTheTapeSignalLeft) {
    Audio audio = render(demoSong("pc"), {"--set", "SwapChannels=1"});
    EXPECT_TRUE(std::all_of(audio.right.begin(), audio.right.end(), [](int16_t v) { return v == 0; }));
    tapecheck::FrameStream stream =
        tapecheck::framesFromBits(tapecheck::demodulate(audio.left, 48000, 4500).bits);
    EXPECT_EQ(strokes(stream.frames), notesPerKey(demoNotes()));
}

// The piano's notes reach a MIDI port only with PCMIDIOut; the port is found by a case-insensitive
// prefix of its name and gets General MIDI on before anything else.
TEST_F(StudioCommandLine, MidiSongDrivesTheNamedMidiPort) {
    session.env("STUDIO_MIDI_OUTS", "Other Port;Demo Synth 2");
    std::string log = session.path("midi.log");
    session.env("STUDIO_MIDI_LOG", log);

    std::vector<std::string> noteOns;
    for (const TimedNoteEvent &event : timedNoteEvents(demoNotes(), 480))
        if (event.on) {
            char text[16];
            std::snprintf(text, sizeof text, "90 %02X %02X", event.note, event.velocity);
            noteOns.push_back(text);
        }

    for (bool pcMidiOut : {false, true}) {
        SCOPED_TRACE(pcMidiOut);
        fs::remove(log);
        StudioResult result =
            session.run({"-q", "--set", "MIDIOutDevName=demo synth", "--set",
                         std::string("PCMIDIOut=") + (pcMidiOut ? "1" : "0"), "-o", "null", demoSong("mid")});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> lines = studiorun::readLines(log);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Demo Synth 2\tF0 7E 7F 09 01 F7");
        std::vector<std::string> sent;
        for (const std::string &line : lines) {
            ASSERT_EQ(line.rfind("Demo Synth 2\t", 0), 0u) << line;
            std::string bytes = line.substr(13);
            if (bytes.rfind("90 ", 0) == 0 && bytes.substr(6) != "00")
                sent.push_back(bytes);
        }
        if (pcMidiOut)
            EXPECT_EQ(sent, noteOns);
        else
            EXPECT_TRUE(sent.empty()) << "piano notes were sent to MIDI: " << sent.front();
    }
    EXPECT_TRUE(session.messageBoxes().empty()) << session.messageBoxes().front();
}

// With PCMIDIOut a Pianocorder song is played on MIDI instead of the tape signal: every stroke in
// its frames becomes one note-on on MIDI channel 1, and the audio is silence.
TEST_F(StudioCommandLine, FrameSongPlaysOnMidiWithPcMidiOut) {
    session.env("STUDIO_MIDI_OUTS", "Demo Synth 2");
    std::string log = session.path("midi.log");
    session.env("STUDIO_MIDI_LOG", log);
    Audio audio = render(demoSong("pc"), {"--midi-out", "Demo Synth", "--set", "PCMIDIOut=1"});
    EXPECT_GT(audio.seconds(), demoSeconds(demoNotes()));
    EXPECT_TRUE(std::all_of(audio.right.begin(), audio.right.end(), [](int16_t v) { return v == 0; }));

    std::map<int, int> noteOns;
    for (const std::string &line : studiorun::readLines(log)) {
        unsigned status = 0, note = 0, velocity = 0;
        if (std::sscanf(line.c_str(), "Demo Synth 2\t%X %X %X", &status, &note, &velocity) == 3 &&
            status == 0x90 && velocity > 0)
            noteOns[static_cast<int>(note)]++;
    }
    EXPECT_EQ(noteOns, notesPerKey(demoNotes()));
}

TEST_F(StudioCommandLine, MissingMidiPortIsReportedAndTheSongStillPlays) {
    session.env("STUDIO_MIDI_OUTS", "Demo Synth 2");
    Audio audio = render(demoSong("mid"), {"--midi-out", "Nothing Like It"});
    EXPECT_GT(audio.seconds(), demoSeconds(demoNotes()));
    EXPECT_THAT(session.messageBoxes(),
                Contains("Error opening MIDI devices\tUnable to locate your MIDI OUT device"));
}

// With UseHW the frames go to the interface (here a file) and the audio is silence that paces the
// host: 1000 sample frames a frame. The interface gets the song's own frames, in order, behind the
// piano's sync delay and the lead-in, and the closing pause after them.
TEST_F(StudioCommandLine, HardwareOutputWritesTheSongFramesToTheInterface) {
    std::string device = session.path("pianocorder0");
    std::ofstream(device).close(); // the interface must exist
    session.env("STUDIO_PIANOCORDER_DEVICE", device);
    session.env("STUDIO_PIANOCORDER_RATE_LOG", session.path("rate.log"));
    Audio audio = render(demoSong("pc"), {"--set", "UseHW=1", "--set", "DisplaySyncOffset=1000", "--set",
                                          "SongDelaySeconds=1", "--set", "SuperscanMode=0"});
    EXPECT_TRUE(std::all_of(audio.right.begin(), audio.right.end(), [](int16_t v) { return v == 0; }));
    EXPECT_THAT(studiorun::readLines(session.path("rate.log")), Contains("rate 4500"));

    std::vector<uint8_t> written = studiorun::readBytes(device);
    std::vector<uint8_t> song = studiorun::readBytes(demoSong("pc"));
    ASSERT_EQ(written.size() % 16, 0u);
    ASSERT_GT(song.size(), 32u);
    size_t songFrames = (song.size() - 32) / 16;
    // 128 bits at 4500 bit/s: 28.44 ms a frame. The piano starts once half a frame more than
    // 1000 ms has passed: after 35 frames. Five lead-in frames come before the song; the closing
    // pause is (1 + 2) s of 35 frames, of which the last 35 are still in the delay when it ends.
    const size_t delayed = 35, leadIn = 5, closing = 3 * 35 - delayed;
    ASSERT_EQ(written.size() / 16, delayed + leadIn + songFrames + closing);
    EXPECT_EQ(audio.left.size(), written.size() / 16 * 1000);
    std::vector<uint8_t> blank(16, 0);
    blank[15] = 0xFD;
    for (size_t i = 0; i < written.size() / 16; i++) {
        auto frame = written.begin() + static_cast<std::ptrdiff_t>(16 * i);
        bool inSong = i >= delayed + leadIn && i < delayed + leadIn + songFrames;
        auto expected = inSong ? song.begin() + static_cast<std::ptrdiff_t>(32 + 16 * (i - delayed - leadIn))
                               : blank.begin();
        ASSERT_TRUE(std::equal(frame, frame + 16, expected)) << "frame " << i;
    }
}

TEST_F(StudioCommandLine, UnreachableInterfaceIsReported) {
    session.env("STUDIO_PIANOCORDER_DEVICE", session.path("no such folder/pianocorder0"));
    StudioResult result = session.run({"--set", "UseHW=1", "-o", "null", demoSong("pc")});
    EXPECT_THAT(session.messageBoxes(), Contains("Pianocorder interface error\tPianocorder interface not "
                                                 "responding- disconnected or turned off?"));
    EXPECT_THAT(result.err + result.out, HasSubstr("paused"));
}

TEST_F(StudioCommandLine, UnplayableFilesGiveAClearMessageAndFail) {
    std::ofstream(session.path("shopping list.pc")) << "eggs, milk\n";
    struct Case {
        std::string file;
        const char *message;
    } cases[] = {
        {session.path("shopping list.pc"), "no component plays this kind of file"},
        {session.path("not there.mid"), "no such file or folder"},
    };
    for (const Case &c : cases) {
        StudioResult result = session.run({"-o", session.path("out.wav"), c.file});
        EXPECT_NE(result.exitCode, 0) << c.file;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.file;
        EXPECT_THAT(result.err, HasSubstr(c.file));
    }
}

TEST_F(StudioCommandLine, DamagedSongStopsWithAMessage) {
    // An ESEQ song whose event data holds a data byte where a status byte must be.
    std::vector<uint8_t> bytes = studiorun::readBytes(demoSong("esq"));
    auto status = std::find(bytes.begin() + 600, bytes.end(), 0x90);
    ASSERT_NE(status, bytes.end());
    *status = 0x05;
    std::string damaged = session.path("damaged.esq");
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cut short, the song counts as not played.
    Audio audio = render(damaged, {}, 1);
    EXPECT_THAT(session.messageBoxes(), Contains("Playback problem\tThis music file is damaged"));
    EXPECT_LT(audio.seconds(), demoSeconds(demoNotes()) / 2);
}

} // namespace

namespace {

// A folder holds songs of every kind the player takes; each one joins the playlist.
TEST_F(StudioCommandLine, FolderPlaysEverySongKindItHolds) {
    std::filesystem::create_directory(session.path("songs"));
    for (const char *kind : {"mid", "pc", "esq"})
        std::filesystem::copy_file(demoSong(kind), session.path(std::string("songs/minuet.") + kind));
    std::ofstream(session.path("songs/notes.txt")) << "not a song\n";
    StudioResult result = session.run({"-v", "-o", "null", session.path("songs")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char *kind : {"mid", "pc", "esq"})
        EXPECT_THAT(result.err + result.out, HasSubstr(std::string("minuet.") + kind)) << kind;
    EXPECT_THAT(result.err + result.out, HasSubstr("Played 3 song(s)"));
}

} // namespace

namespace {

// The summary counts a missing file among the songs that could not be played.
TEST_F(StudioCommandLine, SummaryCountsMissingFiles) {
    StudioResult result = session.run({"-v", "-o", "null", demoSong("pc"), session.path("missing.pc")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err + result.out, HasSubstr("Played 1 song(s), 1 could not be played"));
}

} // namespace
