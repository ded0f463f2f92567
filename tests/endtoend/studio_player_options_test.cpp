// The player's own options as a new user runs them on the demo songs: one-run values that are not
// kept, MIDI ports, the pause between songs, tapes as one file per song, a CD image with its CUE
// sheet, other sample rates, a part of a song, WAV on standard output, and --info on a folder.
#include "tests/endtoend/studio_run.h"
#include "tests/endtoend/tape_demodulator.h"

#include <algorithm>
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
using testing::HasSubstr;
using testing::Not;

// Takes the extension without its dot: demo("pc") gives examples/minuet.pc. The same minuet exists
// as mid, pc and esq.
std::string demo(const std::string &extension) {
    return studiorun::examplesFolder() + "/minuet." + extension;
}

// The frames without their display byte (byte 1), which carries the Superscan's messages: those
// follow the clock and chance, the piano's data does not.
std::vector<tapecheck::Frame> pianoFrames(const std::vector<tapecheck::Frame> &frames) {
    // Both sides of a comparison must pass through here, because a display byte left in one of
    // them would show up as a difference.
    std::vector<tapecheck::Frame> piano = frames;
    for (tapecheck::Frame &frame : piano)
        frame[1] = 0;
    return piano;
}

// Reads a signal of 4500 bits a second and keeps only the frames. Bad half waves and bits before
// the first frame are dropped silently, so tests that care about those call the demodulator
// themselves.
std::vector<tapecheck::Frame> framesOf(const std::vector<int16_t> &samples, int sampleRate) {
    return pianoFrames(
        tapecheck::framesFromBits(tapecheck::demodulate(samples, sampleRate, 4500).bits).frames);
}

// Where two sequences first differ: -1 when they are equal, their shorter length when one is a
// prefix of the other.
template <typename T> long firstDifference(const std::vector<T> &a, const std::vector<T> &b) {
    // The form with both end iterators stops at the shorter sequence instead of reading past it.
    // For {1,2,3} and {1,2} it stops at index 2 with b used up, so the result is 2.
    auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // Both must be at their end: with only one used up, the sequences differ in length and the
    // shorter length is returned.
    if (left == a.end() && right == b.end())
        return -1;
    return static_cast<long>(left - a.begin());
}

// How many frames hold each key of the keyboard (MIDI notes 25..104) down.
std::map<int, int> keyFrames(const std::vector<tapecheck::Frame> &frames) {
    // A key that is never down gets no entry, so comparing two of these maps also compares which
    // keys are played.
    std::map<int, int> count;
    for (const tapecheck::Frame &frame : frames)
        for (int note = 25; note <= 104; note++) {
            // The keys lie in two blocks of 40 bits. Notes 25 to 64 take bits 16 to 55 (bytes 2 to
            // 6), notes 65 to 104 take bits 72 to 111 (bytes 9 to 13); the two bytes between them
            // are not keys.
            int bit = note <= 64 ? 16 + (note - 25) : 72 + (note - 65);
            // Bits count from the top of each byte: note 25 is bit 16, so byte 2 with mask 0x80,
            // and note 64 is bit 55, so byte 6 with mask 0x01.
            if (frame[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8)))
                count[note]++;
        }
    return count;
}

// A tiny JSON reader that only says whether the text is one valid JSON value.
class JsonCheck {
  public:
    // Keeps a reference, not a copy, so the text must outlive the checker.
    explicit JsonCheck(const std::string &text) : text(text) {}
    // Reads one value and then demands the end of the text, so "[]\n" passes and "[] []" does not.
    // The position is not reset, so one object answers for one call.
    bool valid() {
        bool ok = value();
        space();
        return ok && at == text.size();
    }

  private:
    void space() {
        while (at < text.size() && std::string(" \t\r\n").find(text[at]) != std::string::npos)
            at++;
    }
    // Moves on only when the whole word matches, which lets value() try one word after another
    // from the same place. A remainder shorter than the word simply compares unequal.
    bool literal(const char *word) {
        std::string w = word;
        if (text.compare(at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }
    // Reads from the opening quote to just past the closing one. A failure may leave the position
    // moved, which does no harm because every caller then fails too.
    bool string() {
        if (at >= text.size() || text[at++] != '"')
            return false;
        while (at < text.size()) {
            // Without the cast, bytes of UTF-8 text could be negative where char is signed and
            // would be taken for control characters below.
            unsigned char c = static_cast<unsigned char>(text[at++]);
            if (c == '"')
                return true;
            // JSON allows control characters in a string only in escaped form, so a raw tab or
            // line break fails here.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (at >= text.size())
                    return false;
                char e = text[at++];
                if (e == 'u') {
                    // The length is tested first, so the four hex digits are never looked for
                    // beyond the end of the text.
                    if (at + 4 > text.size() ||
                        !std::all_of(text.begin() + static_cast<long>(at),
                                     text.begin() + static_cast<long>(at) + 4, ::isxdigit))
                        return false;
                    at += 4;
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                }
            }
        }
        // The text ended before a closing quote.
        return false;
    }
    // Picks the kind of value by its first character and calls itself for the members of objects
    // and arrays, so nesting is followed to any depth the stack allows.
    bool value() {
        space();
        if (at >= text.size())
            return false;
        char c = text[at];
        if (c == '"')
            return string();
        if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            at++;
            space();
            // An empty object or array has to be caught here, since the loop below demands a
            // member first.
            if (at < text.size() && text[at] == close)
                return ++at, true;
            for (;;) {
                if (c == '{') {
                    space();
                    if (!string())
                        return false;
                    space();
                    if (at >= text.size() || text[at++] != ':')
                        return false;
                }
                if (!value())
                    return false;
                space();
                // After a comma the loop needs another member. In "[1,]" the next value() meets
                // the bracket, finds neither word nor number and fails.
                if (at < text.size() && text[at] == ',') {
                    at++;
                    continue;
                }
                return at < text.size() && text[at++] == close;
            }
        }
        if (literal("null") || literal("true") || literal("false"))
            return true;
        // What is left can only be a number, taken as a run of number characters.
        size_t start = at;
        while (at < text.size() && std::string("-+.eE0123456789").find(text[at]) != std::string::npos)
            at++;
        // An empty run means that no value starts here.
        return at > start;
    }
    const std::string &text;
    // The next unread character, shared by all the readers; it never passes text.size().
    size_t at = 0;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own session and
// profile. Runs within one test share them, which is how a test can see what an earlier run kept.
class PlayerOptions : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is run without
        // a program folder.
        ASSERT_FALSE(studiorun::binFolder().empty()) << "STUDIO_BIN_DIR is not set";
        // Two ports parted by a semicolon. The one the tests ask for stands second, so simply
        // taking the first port would be noticed.
        session.env("STUDIO_MIDI_OUTS", "Other Port;Demo Synth 2");
        session.env("STUDIO_MIDI_INS", "Demo Keys");
    }

    // Leaves the exit code to the caller, unlike render(), so it also serves runs that are meant
    // to fail.
    StudioResult run(std::vector<std::string> arguments) {
        StudioResult result = session.run(arguments);
        return result;
    }

    // Puts the output options before the caller's and reads the finished file into memory, so the
    // next render may overwrite the same name. The checks are EXPECT because ASSERT cannot be used
    // in a function that returns a value; a caller carries on after a failure.
    Audio render(std::vector<std::string> arguments, const std::string &name = "song.wav") {
        std::string output = session.path(name);
        arguments.insert(arguments.begin(), {"-q", "-o", output});
        StudioResult result = session.run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        Audio audio;
        std::string error;
        EXPECT_TRUE(studiorun::readAudio(output, audio, error)) << error;
        return audio;
    }

    // Reads the profile as the last finished run left it.
    std::string keptSettings() const { return studiorun::readText(session.path("profile/settings.txt")); }

    StudioSession session;
};

TEST_F(PlayerOptions, OneRunValuesChangeThePlayButAreNotKept) {
    Audio plain = render({"--no-midi", demo("mid")});
    // The right channel holds the data signal. No --rate was given, and the signal is read at
    // 48000 Hz.
    std::vector<tapecheck::Frame> plainFrames = framesOf(plain.right, 48000);

    Audio fast = render({"--no-midi", "--tempo", "200", demo("mid")});
    // Double tempo would halve the playing time; the limit of 0.7 leaves room for time that does
    // not shrink with the notes.
    EXPECT_LT(fast.seconds(), plain.seconds() * 0.7);

    // Transposition moves every key up an octave.
    std::map<int, int> shifted;
    // Key 60 held for 30 frames must become key 72 held for 30 frames. This works while the song's
    // highest key is 92 or lower, because keyFrames() counts no key above 104.
    for (const auto &[note, frames] : keyFrames(plainFrames))
        shifted[note + 12] = frames;
    EXPECT_EQ(keyFrames(framesOf(render({"--no-midi", "--transpose", "12", demo("mid")}).right, 48000)),
              shifted);

    Audio louder = render({"--no-midi", "--volume", "32", demo("mid")});
    // Asks only that the frames change, not how: -1 would mean that the offset had no effect.
    EXPECT_NE(firstDifference(framesOf(louder.right, 48000), plainFrames), -1);

    // The pause after a song: two seconds always, the rest from --gap.
    Audio longGap = render({"--no-midi", "--gap", "12", demo("pc")});
    Audio shortGap = render({"--no-midi", "--gap", "2", demo("pc")});
    // The runs differ only in --gap, so the song's own length cancels out and 12 - 2 = 10 seconds
    // remain.
    EXPECT_NEAR(longGap.seconds() - shortGap.seconds(), 10, 0.1);

    Audio half = render({"--no-midi", "--half-speed", demo("pc")});
    EXPECT_GT(half.seconds(), shortGap.seconds() * 1.8);

    // Read after all the runs above, so a value kept by any of them would still be found unless a
    // later run had overwritten it.
    std::string kept = keptSettings();
    // Where a value is given, the setting may be present with another one. The two bare names must
    // not appear at all.
    for (const char *value : {"TempoPercent=200", "TransposeOffset=12", "VolumeOffset=32", "HalfSpeed=1",
                              "SongDelaySeconds", "MIDIOutDevName"})
        EXPECT_THAT(kept, Not(HasSubstr(value)));
    // --set keeps its value; a one-run value given with it wins for the run only.
    Audio halfOnce = render({"--no-midi", "--set", "HalfSpeed=0", "--half-speed", demo("pc")});
    // The run is still slow although 0 was set in the same command line, and the next check finds
    // that 0, not the one-run value, in the profile.
    EXPECT_GT(halfOnce.seconds(), shortGap.seconds() * 1.8);
    EXPECT_THAT(keptSettings(), HasSubstr("HalfSpeed=0"));
}

TEST_F(PlayerOptions, MidiPortsAreChosenForTheRunAndListed) {
    std::string log = session.path("midi.log");
    // Variables added here reach all later runs of this session.
    session.env("STUDIO_MIDI_LOG", log);
    ASSERT_EQ(run({"-q", "--midi-out", "demo", "-o", "null", demo("mid")}).exitCode, 0);
    std::vector<std::string> lines = studiorun::readLines(log);
    // Needed before the next check, because all_of is true for an empty list.
    ASSERT_FALSE(lines.empty());
    // Each line must begin with the port's name and a tab. The request was only "demo", so part of
    // the name in another case is enough to find the port.
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(),
                            [](const std::string &line) { return line.rfind("Demo Synth 2\t", 0) == 0; }));
    // Removed so that a log found after the next run could only come from that run.
    fs::remove(log);
    ASSERT_EQ(run({"-q", "--no-midi", "-o", "null", demo("mid")}).exitCode, 0);
    EXPECT_FALSE(fs::exists(log));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(session.messageBoxes().empty()) << session.messageBoxes().front();

    // A missing input port is told; the one that exists opens without a word.
    ASSERT_EQ(run({"-q", "--no-midi", "--midi-in", "Demo K", "-o", "null", demo("pc")}).exitCode, 0);
    EXPECT_TRUE(session.messageBoxes().empty()) << session.messageBoxes().front();
    // The list of message boxes grows over the whole session, so the run that must show one has to
    // come after those that must show none.
    ASSERT_EQ(run({"-q", "--no-midi", "--midi-in", "Nothing", "-o", "null", demo("pc")}).exitCode, 0);
    EXPECT_FALSE(session.messageBoxes().empty());

    // The star in the expected list marks the port that the setting "demo" selects. The input name
    // is still empty because the --midi-in values above were for their runs only.
    StudioResult ports = run({"--list-ports", "--set", "MIDIOutDevName=demo"});
    EXPECT_EQ(ports.exitCode, 0) << ports.err;
    EXPECT_THAT(ports.out, HasSubstr("  Other Port\n* Demo Synth 2\n"));
    EXPECT_THAT(ports.out, HasSubstr("MIDI input ports (MIDIInDevName=\"\", off):\n  Demo Keys\n"));
}

TEST_F(PlayerOptions, InterfaceOptionSendsTheFramesToTheDeviceAndSaysTheFileHoldsNoSignal) {
    std::string device = session.path("pianocorder-device");
    // An ordinary empty file takes the device's place, so the bytes sent to it can be counted
    // afterwards.
    std::ofstream(device).close();
    session.env("STUDIO_PIANOCORDER_DEVICE", device);
    std::string output = session.path("silent.wav");
    StudioResult result = run({"--no-midi", "--interface", "-o", output, demo("pc")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("the frames go to the Pianocorder interface"));
    // 4500 bits a second in frames of 128 bits and 16 bytes make 562 bytes a second in whole
    // numbers, so the limit is 562 * 40 = 22480 bytes, or 1405 frames.
    EXPECT_GT(studiorun::readBytes(device).size(), 16u * 4500 / 128 * 40); // about 50 s of frames
    // No frame may be cut short, not even the last.
    EXPECT_EQ(studiorun::readBytes(device).size() % 16, 0u);
    EXPECT_THAT(keptSettings(), Not(HasSubstr("UseHW=1")));

    StudioResult paced = run({"--no-midi", "--realtime", "-o", output, demo("pc")});
    EXPECT_THAT(paced.err, HasSubstr("--realtime is ignored"));
}

TEST_F(PlayerOptions, WrongValuesAreRefusedWithStatusTwo) {
    // One command line with its exit code and a part of the error text it must print.
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char *message;
    };
    std::string song = demo("pc");
    // Status 2 stands for a wrong command line, status 1 in the last three rows for a run that
    // fails later. Several values lie just outside their range, such as 13, -33 and a gap of 1.
    // "20" and "0:10" mix the two ways to write a time, 20 against 10 seconds, and 5:00 is far
    // beyond the end of a 50 second song.
    for (const Case &c : std::vector<Case>{
             {{"--tempo", "5", song}, 2, "--tempo takes a percentage from 10 to 200, not \"5\""},
             {{"--tempo=abc", song}, 2, "--tempo takes a percentage"},
             {{"--transpose", "13", song}, 2, "--transpose takes half steps from -12 to 12"},
             {{"--volume", "-33", song}, 2, "--volume takes a volume offset from -32 to 32"},
             {{"--gap", "1", song}, 2, "--gap takes seconds from 2 to 3600"},
             {{"--rate", "22050", song}, 2, "--rate takes 44100, 48000 or 96000"},
             {{"--cd", "-o", "x.flac", song}, 2, "--cd needs -o FILE.wav"},
             {{"--cd", "--rate", "48000", "-o", "x.wav", song}, 2, "--cd writes 44100 Hz audio"},
             {{"--start", "1:75", song}, 2, "--start takes a time"},
             {{"--start", "20", "--end", "0:10", song}, 2, "--end must come after --start"},
             {{"--start", "1", song, song}, 2, "--start and --end take one song"},
             {{"--midi-out", "A", "--no-midi", song}, 2, "cannot be combined"},
             {{"--format", "ogg", "-o", "dir/", song}, 2, "--format takes wav or flac"},
             {{"--format", "flac", "-o", "x.wav", song}, 2, "is for an output folder"},
             {{"--info", "--format", "xml", song}, 2, "text, json or tsv"},
             {{"--no-midi=1", song}, 2, "option --no-midi takes no value"},
             {{"-qx", song}, 2, "unknown option -x"},
             {{"--info"}, 2, "--info needs files or folders"},
             {{"-q", "-o", "null", "missing.pc"}, 1, "missing.pc"},
             {{"-q", "-o", "/nonexistent-folder/x.wav", song}, 1, "cannot write /nonexistent-folder/x.wav"},
             {{"-q", "--start", "5:00", "-o", "late.wav", song}, 1, "the song ends before the start"},
         }) {
        StudioResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0] << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.arguments[0];
        // Errors belong on standard error alone, so that a program reading standard output never
        // takes them for data.
        EXPECT_EQ(result.out, "") << c.arguments[0];
    }
}

TEST_F(PlayerOptions, HelpListsTheOptionsTheEnvironmentAndTheExitCodes) {
    StudioResult help = run({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    // Each text is looked for by itself, so the order of the options in the help is free.
    for (const char *text : {"--tempo PERCENT",   "--transpose HALFSTEPS",
                             "--volume OFFSET",   "--midi-out PORT",
                             "--no-midi",         "--midi-in PORT",
                             "--gap SECONDS",     "--half-speed",
                             "--interface",       "--list-ports",
                             "--format wav|flac", "--format text|json|tsv",
                             "--rate HZ",         "--cd",
                             "--start TIME",      "--end TIME",
                             "Environment:",      "STUDIO_PROFILE",
                             "Exit status:",      "  2  the command line is wrong"})
        EXPECT_THAT(help.out, HasSubstr(text));
}

TEST_F(PlayerOptions, ShortOptionsCombineAndTakeAttachedValues) {
    // The complaint about -q and -v together shows that both letters of the group were read.
    StudioResult combined = run({"-qv", demo("pc")});
    EXPECT_EQ(combined.exitCode, 2);
    EXPECT_THAT(combined.err, HasSubstr("-q and -v cannot be combined"));
    // The group splits into -v and -o, and -o takes the rest, "null", as its value.
    StudioResult attached = run({"-vonull", demo("pc")});
    EXPECT_EQ(attached.exitCode, 0) << attached.err;
    EXPECT_THAT(attached.err, HasSubstr("Played 1 song(s)"));
}

TEST_F(PlayerOptions, FolderOutputWritesOneNumberedFilePerSong) {
    // The Pianocorder song on its own, the reference for the third file of each folder below.
    Audio single = render({"--no-midi", demo("pc")});
    for (const char *format : {"wav", "flac"}) {
        SCOPED_TRACE(format);
        // The closing slash marks the output as a folder and lets a file name be appended directly
        // below.
        std::string folder = session.path(std::string("tape-") + format + "/");
        StudioResult result =
            run({"-q", "--no-midi", "--format", format, "-o", folder, studiorun::examplesFolder()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A folder is listed in no fixed order; the two-digit numbers make the sorted names follow
        // the songs.
        std::sort(names.begin(), names.end());
        std::string ending = std::string(".") + format;
        // The ESEQ and MIDI songs carry their title; the Pianocorder file has none here.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"01 - Minuet in G major" + ending,
                                            "02 - Minuet in G major" + ending, "03 - minuet" + ending}));
        Audio third;
        std::string error;
        ASSERT_TRUE(studiorun::readAudio(folder + names[2], third, error)) << error;
        // Frames are compared rather than samples, and the same reference serves both formats.
        EXPECT_EQ(firstDifference(framesOf(third.right, 48000), framesOf(single.right, 48000)), -1);
    }
}

TEST_F(PlayerOptions, CdImageHasTracksWhereTheSongsStart) {
    std::string image = session.path("cd.wav");
    // The titles and the songs array below depend on this order.
    StudioResult result = run({"-q", "--no-midi", "--cd", "-o", image, demo("mid"), demo("pc"), demo("esq")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Audio cd;
    std::string error;
    ASSERT_TRUE(studiorun::readAudio(image, cd, error)) << error;
    EXPECT_EQ(cd.sampleRate, 44100);
    EXPECT_EQ(cd.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // CD audio has 75 sectors a second, so a sector is 44100 / 75 = 588 samples per channel.
    EXPECT_EQ(cd.left.size() % 588, 0u) << "a CD holds whole sectors";

    std::vector<size_t> starts;
    std::vector<std::string> titles;
    for (const std::string &line : studiorun::readLines(session.path("cd.cue"))) {
        unsigned minutes = 0, seconds = 0, sectors = 0;
        // Turns minutes, seconds and sectors into a sample position: 01:02:03 is (62 * 75 + 3) *
        // 588 = 2735964.
        if (std::sscanf(line.c_str(), "    INDEX 01 %u:%u:%u", &minutes, &seconds, &sectors) == 3)
            starts.push_back(((minutes * 60 + seconds) * 75 + sectors) * 588u);
        // The four leading spaces pick out the track titles. The prefix is 10 characters long, and
        // what follows keeps its quotes.
        if (line.rfind("    TITLE ", 0) == 0)
            titles.push_back(line.substr(10));
    }
    EXPECT_EQ(studiorun::readLines(session.path("cd.cue")).front(), "FILE \"cd.wav\" WAVE");
    EXPECT_EQ(titles,
              (std::vector<std::string>{"\"Minuet in G major\"", "\"minuet\"", "\"Minuet in G major\""}));
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 0u);
    // The end of the image serves as a fourth start, so the last track has a limit to be checked
    // against as well.
    starts.push_back(cd.right.size());
    const char *songs[] = {"mid", "pc", "esq"};
    for (size_t track = 0; track < 3; track++) {
        SCOPED_TRACE(songs[track]);
        // From its track start, each song decodes to the frames it has when rendered on its own.
        Audio alone = render({"--no-midi", "--rate", "44100", demo(songs[track])}, "alone.wav");
        // Cuts out as many samples as the song has on its own, beginning at the place the CUE
        // sheet names.
        std::vector<int16_t> part(cd.right.begin() + static_cast<long>(starts[track]),
                                  cd.right.begin() + static_cast<long>(starts[track] + alone.right.size()));
        tapecheck::FrameStream stream =
            tapecheck::framesFromBits(tapecheck::demodulate(part, 44100, 4500).bits);
        // framesOf() would hide leading bits, so this is checked on the stream itself: the track
        // must begin exactly on a frame.
        EXPECT_EQ(stream.bitsBeforeFirstFrame, 0u);
        EXPECT_EQ(firstDifference(pianoFrames(stream.frames), framesOf(alone.right, 44100)), -1);
        EXPECT_LE(starts[track] + alone.right.size(), starts[track + 1]);
    }
}

TEST_F(PlayerOptions, EverySampleRateCarriesTheSameFrames) {
    std::vector<tapecheck::Frame> reference = framesOf(render({"--no-midi", demo("pc")}).right, 48000);
    // Guards the comparisons below, which two empty lists would also pass.
    ASSERT_GT(reference.size(), 1000u);
    for (int rate : {44100, 96000}) {
        SCOPED_TRACE(rate);
        Audio audio = render({"--no-midi", "--rate", std::to_string(rate), demo("pc")});
        EXPECT_EQ(audio.sampleRate, rate);
        // Demodulated here rather than in framesOf() because the count of bad half waves is wanted
        // too.
        tapecheck::DemodulatedSignal signal = tapecheck::demodulate(audio.right, rate, 4500);
        EXPECT_EQ(signal.badHalfWaves, 0);
        EXPECT_EQ(firstDifference(pianoFrames(tapecheck::framesFromBits(signal.bits).frames), reference), -1);
    }
}

TEST_F(PlayerOptions, StartAndEndCutTheSongAndStandardOutputHoldsOnlyTheWav) {
    // Without composed Superscan messages the same song gives the same samples every time.
    ASSERT_EQ(run({"--set", "SuperscanMode=0"}).exitCode, 0);
    Audio whole = render({"--no-midi", demo("pc")});
    Audio part = render({"--no-midi", "--start", "10", "--end", "0:20.5", demo("pc")});
    // From 10 to 20.5 seconds is 10.5 seconds, and 48000 * 21 / 2 = 504000 samples.
    ASSERT_EQ(part.right.size(), 48000u * 21 / 2);
    // Samples, not frames, are compared, starting at 10 * 48000 = 480000 in the whole song.
    EXPECT_EQ(firstDifference(part.right, std::vector<int16_t>(whole.right.begin() + 480000,
                                                               whole.right.begin() + 480000 + 504000)),
              -1);

    // With -v the messages must go to standard error, since a single line of them among the WAV
    // bytes would spoil the file.
    StudioResult piped = run({"-v", "--no-midi", "-o", "-", demo("pc")});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_THAT(piped.err, HasSubstr("Played 1 song(s)"));
    std::string copy = session.path("stdout.wav");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(copy, std::ios::binary) << piped.out;
    Audio fromOut;
    std::string error;
    ASSERT_TRUE(studiorun::readAudio(copy, fromOut, error)) << error;
    EXPECT_EQ(fromOut.sampleRate, 48000);
    EXPECT_EQ(firstDifference(fromOut.right, whole.right), -1);
}

TEST_F(PlayerOptions, InfoDescribesAFolderAsTextJsonAndTsv) {
    StudioResult text = run({"--info", studiorun::examplesFolder()});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("Title: Minuet in G major\n"));
    EXPECT_THAT(text.out, HasSubstr("Title: (no title) minuet.pc\n"));
    EXPECT_THAT(text.out, HasSubstr("Length: 0:00:50\n"));
    // A frame song without its companion line still names its kind, as the playlist does.
    EXPECT_THAT(text.out, HasSubstr("File: " + demo("pc") +
                                    "\nTitle: (no title) minuet.pc\nComposer: (unknown)\n"
                                    "Pianist: (unknown)\nSource roll: (unknown)\nLength: 0:00:50\n"
                                    "Format: Pianocorder file\n"));

    // The Pianocorder song is named twice, through its folder and directly.
    StudioResult json = run({"--info", "--format=json", studiorun::examplesFolder(), demo("pc")});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(JsonCheck(json.out).valid()) << json.out;
    EXPECT_THAT(json.out, HasSubstr("\"title\": null, \"name\": \"minuet.pc\""));

    StudioResult tsv = run({"--info", "--format", "tsv", studiorun::examplesFolder()});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    std::vector<std::string> rows;
    std::stringstream lines(tsv.out);
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    // One heading row and three songs.
    ASSERT_EQ(rows.size(), 4u);
    // Eight tabs part nine columns, in the heading as in the songs.
    for (const std::string &row : rows)
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 8) << row;
}

// A program reading JSON or TSV gets a whole document even when no song could be described.
TEST_F(PlayerOptions, InfoListingsStayWholeWhenNothingIsDescribed) {
    // The two inputs fail in different ways: one file does not exist, the other exists but holds
    // no song.
    std::ofstream(session.path("damaged.pc")) << "not a song";
    for (const std::string &input : {session.path("missing.pc"), session.path("damaged.pc")}) {
        StudioResult json = run({"--info", "--format", "json", input});
        EXPECT_EQ(json.exitCode, 1);
        EXPECT_TRUE(JsonCheck(json.out).valid()) << json.out;
        EXPECT_EQ(json.out, "[]\n");
        StudioResult tsv = run({"--info", "--format", "tsv", input});
        EXPECT_EQ(tsv.exitCode, 1);
        EXPECT_EQ(tsv.out,
                  "file\tname\ttitle\tcomposer\tpianist\tsource roll\tlength\tformat\tpiano channels\n");
        // Plain text has no frame to keep whole, so nothing at all is printed.
        EXPECT_EQ(run({"--info", input}).out, "");
    }
}

// A companion file's fields reach the terminal with their control characters escaped.
TEST_F(PlayerOptions, SongTextsNeverSendEscapeSequencesToTheTerminal) {
    fs::create_directories(session.path("rolls"));
    // The song is copied so that a companion text of the same name can lie beside it.
    fs::copy_file(demo("pc"), session.path("rolls/evil.pc"));
    std::ofstream(session.path("rolls/evil.txt"))
        << "Red \x1b[31mTitle\x1b[0m|Com\x1b]0;owned\x07poser|Pia\tnist|Roll\n";
    for (const char *format : {"text", "json", "tsv"}) {
        StudioResult info = run({"--info", "--format", format, session.path("rolls")});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        // The raw bytes must be gone in every format, however each one writes its escapes.
        EXPECT_EQ(info.out.find('\x1b'), std::string::npos) << format << ": " << info.out;
        EXPECT_EQ(info.out.find('\x07'), std::string::npos) << format;
    }
    // The doubled backslashes stand for one in the output: the single escape byte is shown as the
    // four characters \x1B.
    EXPECT_THAT(run({"--info", session.path("rolls/evil.pc")}).out,
                HasSubstr("Title: Red \\x1B[31mTitle\\x1B[0m\n"));
    // Playing with -v prints the title by another route, which needs the same escaping.
    StudioResult verbose = run({"-v", "--no-midi", "-o", "null", session.path("rolls/evil.pc")});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_THAT(verbose.err, HasSubstr("Red \\x1B[31m"));
    EXPECT_EQ(verbose.err.find('\x1b'), std::string::npos) << verbose.err;
}

} // namespace
