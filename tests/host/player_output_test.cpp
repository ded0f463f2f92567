// What the player writes: song texts made safe for the terminal, the --info listing, the progress
// line within the terminal's width, the port listing, song file names, the CUE sheet, CD sectors
// and the cut of a song.
#include "host/cli/info_listing.h"
#include "host/cli/live_keys.h"
#include "host/cli/port_listing.h"
#include "host/cli/progress_bar.h"
#include "host/cli/terminal_text.h"
#include "host/playback/batch_render.h"
#include "host/playback/sample_convert.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

namespace host {
namespace {

using testing::HasSubstr;

TEST(TerminalText, ControlCharactersAreShownEscaped) {
    EXPECT_EQ(terminalSafe("Red \x1b[31mRoll\x1b[0m"), "Red \\x1B[31mRoll\\x1B[0m");
    // Tab, newline and carriage return get their short escapes; other control characters, DEL
    // included, become \x and two upper-case hex digits.
    EXPECT_EQ(terminalSafe("a\tb\nc\rd\x07\x7f"), "a\\tb\\nc\\rd\\x07\\x7F");
    // The bytes C2 9B are the UTF-8 form of U+009B, a control character that some terminals read
    // like ESC [. It is shown by its code point, not as two bytes. The literal is split because
    // "\x9b2" would be read as one longer hex escape.
    EXPECT_EQ(terminalSafe("CSI \xc2\x9b"
                           "2J"),
              "CSI \\x9B2J");
    // Printable UTF-8 passes unchanged, and a backslash is not doubled, unlike in the TSV listing.
    EXPECT_EQ(terminalSafe("Cl\xc3\xa9mentine \xe2\x99\xaa \\x"), "Cl\xc3\xa9mentine \xe2\x99\xaa \\x");
}

TEST(InfoListing, SaysWhenASongHasNoTitleAndEscapesItsTexts) {
    // 3723400 ms is 1 hour, 2 minutes and 3.4 seconds, listed as 1:02:03 without the fraction. The
    // other song's length of -1 stands for an unknown one.
    SongDescription untitled{"/rolls/j1-044.pc", "", "", "", "", "", "", 3723400, ""};
    SongDescription titled{"/rolls/b.mid",       "", "Say \"hi\"\x1b]0;x\x07",
                           "Com\\poser",         "", "",
                           "Standard MIDI file", -1, "1,3-4"};
    std::string text = infoListing({untitled, titled}, InfoFormat::text);
    EXPECT_THAT(text, HasSubstr("Title: (no title) j1-044.pc\n"));
    EXPECT_THAT(text, HasSubstr("Length: 1:02:03\n"));
    EXPECT_THAT(text, HasSubstr("Length: unknown\n"));
    EXPECT_THAT(text, HasSubstr("Title: Say \"hi\"\\x1B]0;x\\x07\n"));
    // Only a MIDI song names the channels the piano plays.
    EXPECT_THAT(text, HasSubstr("Format: Standard MIDI file\nPiano channels: 1,3-4\n"));
    // Equal first and last positions prove that the line appears once, so the untitled song did
    // not get one.
    EXPECT_EQ(text.find("Piano channels"), text.rfind("Piano channels"));

    std::string json = infoListing({untitled, titled}, InfoFormat::json);
    // The title stays null while the name falls back to the file name, so a reader of the JSON can
    // tell a missing title from a title that happens to look like a file name.
    EXPECT_THAT(json, HasSubstr("\"title\": null, \"name\": \"j1-044.pc\""));
    EXPECT_THAT(json, HasSubstr("\"title\": \"Say \\\"hi\\\"\\u001b]0;x\\u0007\""));
    EXPECT_THAT(json, HasSubstr("\"composer\": \"Com\\\\poser\""));
    EXPECT_THAT(json, HasSubstr("\"lengthMs\": null"));
    // The closing brace in the pattern also fixes pianoChannels as the last member of each object.
    EXPECT_THAT(json, HasSubstr("\"pianoChannels\": null}"));
    EXPECT_THAT(json, HasSubstr("\"pianoChannels\": \"1,3-4\"}"));
    EXPECT_EQ(json.find('\x1b'), std::string::npos);

    std::string tsv = infoListing({titled}, InfoFormat::tsv);
    // The column after the path is the name, which repeats the title when a song has one.
    EXPECT_THAT(tsv, HasSubstr("\n/rolls/b.mid\tSay \"hi\"\\x1B]0;x\\x07\t"));
    EXPECT_THAT(tsv, HasSubstr("\tStandard MIDI file\t1,3-4\n"));
    EXPECT_EQ(jsonString("\xc2\x85|\xe2\x82\xac"), "\"\\u0085|\xe2\x82\xac\"");
}

// A reader of the TSV undoes \t, \n and \\ alike; a listing of no songs is still whole.
TEST(InfoListing, TsvEscapesBackslashesAndEmptyListingsStayWhole) {
    SongDescription song{"C:\\rolls\\a\tb.pc", "", "back\\t slash", "", "", "", "", 1000, ""};
    std::string tsv = infoListing({song}, InfoFormat::tsv);
    // The path holds a real tab, written as \t, and the title holds a backslash followed by the
    // letter t, written as \\t. Without doubling the backslash both would look the same to a
    // reader. The title comes twice, as name and as title.
    EXPECT_THAT(tsv, HasSubstr("\nC:\\\\rolls\\\\a\\tb.pc\tback\\\\t slash\tback\\\\t slash\t"));
    EXPECT_EQ(infoListing({}, InfoFormat::json), "[]\n");
    EXPECT_EQ(infoListing({}, InfoFormat::tsv),
              "file\tname\ttitle\tcomposer\tpianist\tsource roll\tlength\tformat\tpiano channels\n");
}

TEST(ProgressLine, FitsEveryWidthAndWaitsForARateBeforeEstimating) {
    std::string longName(120, 'x');
    for (int columns : {20, 40, 60, 80, 200})
        for (long total : {100000L, -1L}) {
            // The name is wider than most of the terminals tried and ends in a two-byte letter and
            // an escape sequence, so cutting and escaping are tested together. 3725 seconds make
            // the elapsed time need an hours field.
            std::string line = formatProgress(longName + "\xc3\xa9" + "\x1b[2J", 42000, total, 3725, columns);
            // Bytes are compared with columns, which is the stricter test, as é takes two bytes
            // but one column. The line must stay below the full width, so the last column remains
            // free.
            EXPECT_LT(line.size(), static_cast<size_t>(columns)) << columns << ": " << line;
            EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        }
    // 50000 ms played in 2 seconds is 25000 ms per second, so the other 50000 ms take 2 more
    // seconds.
    EXPECT_THAT(formatProgress("song", 50000, 100000, 2.0, 80), HasSubstr("remaining 0:02"));
    // Half a second is too short a time to derive a rate from, so no estimate is shown.
    EXPECT_THAT(formatProgress("song", 50000, 100000, 0.5, 80), testing::Not(HasSubstr("remaining")));
    // With nothing played after 5 seconds the rate is zero, and no remaining time can be derived
    // from it.
    EXPECT_THAT(formatProgress("song", 0, 100000, 5.0, 80), testing::Not(HasSubstr("remaining")));
    // In narrow terminals the bar gives way before the name is cut short.
    EXPECT_EQ(formatProgress("A Song Title", 50000, 100000, 2.0, 50),
              "A Song Title   50% elapsed 0:02 remaining 0:02");
    // The line has 46 characters without the bar and 59 with it, so the bar fits in 60 columns but
    // not in the 50 above. At 50% five of its ten cells are filled.
    EXPECT_EQ(formatProgress("A Song Title", 50000, 100000, 2.0, 60),
              "A Song Title   50% [#####.....] elapsed 0:02 remaining 0:02");
}

TEST(PortListing, MarksThePortsTheSettingsChoose) {
    // The virtual ports take their names from these variables, separated by semicolons, so they
    // must be set before virtualMidiPorts is called.
    setenv("STUDIO_MIDI_OUTS", "Midi Through:0;USB Piano:0;usb piano 2", 1);
    setenv("STUDIO_MIDI_INS", "Keys\x1b[1m", 1);
    // A choice matches the beginning of a port name regardless of case. "usb piano 2" begins with
    // "usb" too, but the first match alone is marked.
    std::string text = portListing(platform::virtualMidiPorts(), PortChoice{"usb", "Keys", true});
    EXPECT_EQ(text, "MIDI output ports (MIDIOutDevName=\"usb\"):\n"
                    "  Midi Through:0\n"
                    "* USB Piano:0\n"
                    "  usb piano 2\n"
                    "MIDI input ports (MIDIInDevName=\"Keys\"):\n"
                    "* Keys\\x1B[1m\n");
    // An empty output name means off. It must not be treated as a prefix, since it would match the
    // first port. Inputs are off through the flag, so "Keys" is unmarked although the name
    // matches.
    std::string off = portListing(platform::virtualMidiPorts(), PortChoice{"", "Keys", false});
    EXPECT_THAT(off, HasSubstr("(MIDIOutDevName=\"\", off):\n  Midi Through:0\n"));
    EXPECT_THAT(off, HasSubstr("(MIDIInDevName=\"Keys\", off):\n  Keys"));
    EXPECT_THAT(portListing(platform::virtualMidiPorts(), PortChoice{"Casio", "", false}),
                HasSubstr("no port begins with \"Casio\""));
    // The environment belongs to the whole process, so later tests would otherwise see these
    // ports.
    unsetenv("STUDIO_MIDI_OUTS");
    unsetenv("STUDIO_MIDI_INS");
}

TEST(KeyDecoder, ReadsKeysAndArrowSequences) {
    struct Case {
        const char *bytes;
        std::vector<LiveKey> keys;
    };
    // '~' alone resets the adjustments, so the '~' that ends Delete and Page Up must be swallowed
    // with its sequence. "\x1bOC" is the other form terminals use for the right arrow.
    for (const Case &c : std::vector<Case>{
             {" q", {LiveKey::pauseOrResume, LiveKey::quit}},
             {"\x1b[A\x1b[B\x1b[C\x1b[D",
              {LiveKey::previousSong, LiveKey::nextSong, LiveKey::seekForward, LiveKey::seekBack}},
             {"\x1bOC", {LiveKey::seekForward}},
             {"mMnN><.,`~",
              {LiveKey::tempoUp, LiveKey::tempoUp, LiveKey::tempoDown, LiveKey::tempoDown,
               LiveKey::transposeUp, LiveKey::transposeDown, LiveKey::volumeUp, LiveKey::volumeDown,
               LiveKey::resetAdjustments, LiveKey::resetAdjustments}},
             // Delete, Page Up and Ctrl+Right: their digits, ';' and '~' are no keys of their own.
             {"\x1b[3~\x1b[5~\x1b[1;5C", {LiveKey::seekForward}},
             {"\x1b[Zq", {LiveKey::quit}}, // an unknown sequence is dropped whole
             {"\x1bq", {}},                // ESC and the byte after it are one sequence
             {"xyz", {}}}) {
        // The decoder remembers where it is within a sequence, so each case gets a new one; an
        // unfinished sequence would otherwise swallow the next case's first key.
        KeyDecoder decoder;
        std::vector<LiveKey> keys;
        // Bytes are fed one at a time, as they could arrive from a terminal. The decoder answers
        // none in the middle of a sequence, and those answers are not collected.
        for (const char *p = c.bytes; *p != 0; p++)
            if (LiveKey key = decoder.feed(static_cast<unsigned char>(*p)); key != LiveKey::none)
                keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.bytes;
    }
}

TEST(SongFileNames, AreSafe) {
    // The slash, the tab and ESC each become one underscore; the colon and the rest of the colour
    // sequence are ordinary characters and stay.
    EXPECT_EQ(safeFileName("AC/DC: Back\tin\x1b[0m"), "AC_DC: Back_in_[0m");
    // ".." would name the parent folder and an empty text names no file, so both are replaced by a
    // fixed name.
    EXPECT_EQ(safeFileName(".."), "song");
    EXPECT_EQ(safeFileName(""), "song");
    std::string longName;
    for (int i = 0; i < 150; i++)
        longName += "\xc3\xa9"; // 300 bytes
    // 150 two-byte letters exceed the 200-byte limit. An odd size after cutting would mean that
    // half a letter was left at the end.
    std::string cut = safeFileName(longName);
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.size() % 2, 0u) << "a UTF-8 sequence was cut";
}

TEST(CueSheet, CountsTrackStartsInCdFrames) {
    // Starts are given in samples. CD audio has 75 frames per second, so a frame is 44100 / 75 =
    // 588 samples. 75 * 61 + 7 frames are 61 seconds and 7 frames, written as 01:01:07.
    std::string sheet =
        cueSheet("my \"cd\".wav", {{"Maple Leaf", "S. Joplin", 0}, {"Two", "", 588u * (75 * 61 + 7)}});
    // Double quotes delimit the texts in the sheet, so those inside the file name become
    // apostrophes. The second track has no performer and gets no PERFORMER line.
    EXPECT_EQ(sheet, "FILE \"my 'cd'.wav\" WAVE\n"
                     "  TRACK 01 AUDIO\n"
                     "    TITLE \"Maple Leaf\"\n"
                     "    PERFORMER \"S. Joplin\"\n"
                     "    INDEX 01 00:00:00\n"
                     "  TRACK 02 AUDIO\n"
                     "    TITLE \"Two\"\n"
                     "    INDEX 01 01:01:07\n");
}

// Collects 16-bit samples in a vector that belongs to the test. The trim sink takes ownership of
// this object, so the result has to live outside it, and the vector must outlive the sink.
class CapturingSink : public AudioSink {
  public:
    bool write(const AudioFormat &, const void *data, size_t bytes) override {
        const int16_t *samples = static_cast<const int16_t *>(data);
        // The size comes in bytes, and a sample takes two of them.
        taken.insert(taken.end(), samples, samples + bytes / 2);
        return true;
    }
    bool finish() override { return true; }
    std::vector<int16_t> &taken;
    explicit CapturingSink(std::vector<int16_t> &into) : taken(into) {}
};

// 16-bit samples are scaled through a table made for the volume: it follows every change of
// volume and truncates toward zero like the division it stands for.
TEST(SampleVolume, SixteenBitScalingFollowsTheVolume) {
    // 230 comes back after 51, so a table that is not rebuilt on a change of volume would be
    // noticed. 0 gives silence and 254 is one step below full volume.
    for (int volume : {230, 51, 230, 0, 254}) {
        int16_t samples[] = {-32768, -256, -1, 0, 1, 255, 32767};
        const int16_t original[] = {-32768, -256, -1, 0, 1, 255, 32767};
        int16_t copied[std::size(samples)] = {};
        // The sizes passed are in bytes, not samples. Both forms, copying and in place, must give
        // the same result.
        applyVolume({48000, 16, 1}, original, copied, sizeof original, volume); // into another buffer
        applyVolume({48000, 16, 1}, samples, sizeof samples, volume);
        for (size_t i = 0; i < std::size(samples); i++) {
            // Truncation shows in the negative samples: -256 * 51 / 255 is -51.2 and must become
            // -51, where rounding down would give -52.
            EXPECT_EQ(samples[i], static_cast<int16_t>(original[i] * volume / 255))
                << volume << " " << original[i];
            EXPECT_EQ(copied[i], samples[i]) << volume << " " << original[i];
        }
    }
}

TEST(TrimSink, PassesOnlyTheAskedPartAndSaysWhenItIsOver) {
    // At 1000 Hz one sample lasts one millisecond, so the times 250 and 700 are also sample
    // positions.
    AudioFormat mono{1000, 16, 1};
    std::vector<int16_t> taken;
    int ends = 0;
    // The cut starts within the first block of 300 and ends within the third, so both ends fall
    // inside a block. The end itself is excluded: samples 250 to 699 make 450.
    auto sink = makeTrimSink(std::make_unique<CapturingSink>(taken), 250, 700, [&] { ends++; });
    std::vector<int16_t> block(300);
    for (int step = 0; step < 4; step++) {
        // Each sample holds its own position in the song, so the first and last values taken show
        // exactly where the cut was made.
        for (size_t i = 0; i < block.size(); i++)
            block[i] = static_cast<int16_t>(step * 300 + static_cast<int>(i));
        ASSERT_TRUE(sink->write(mono, block.data(), block.size() * 2));
    }
    ASSERT_EQ(taken.size(), 450u);
    EXPECT_EQ(taken.front(), 250);
    EXPECT_EQ(taken.back(), 699);
    // The fourth block lies wholly after the end. Its write still succeeds, and the callback must
    // not run again.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(sink->finish());

    // A start past the song's end leaves nothing to write, and says so.
    std::vector<int16_t> none;
    // An end of -1 means no end, and the callback may be left out.
    auto late = makeTrimSink(std::make_unique<CapturingSink>(none), 5000, -1, nullptr);
    ASSERT_TRUE(late->write(mono, block.data(), block.size() * 2));
    // The write above succeeds because more audio could still follow; that the start was not
    // reached can be known only at the end.
    EXPECT_FALSE(late->finish());
    EXPECT_THAT(late->error(), HasSubstr("the song ends before the start"));
}

TEST(CdImage, EverySongStartsOnASectorAndTheImageEndsOnOne) {
    char pattern[] = "/tmp/cd-image-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    auto sink = makeCdImageSink(folder + "/disc.wav", folder + "/disc.cue");
    AudioFormat cd{44100, 16, 2};
    // 1000 stereo frames fill one sector of 588 and 412 frames of a second, so the song has to be
    // padded to 1176.
    std::vector<int16_t> audio(1000 * 2, 1000);
    sink->beginSong({"one", "One", "Pianist"});
    ASSERT_TRUE(sink->write(cd, audio.data(), audio.size() * 2));
    sink->beginSong({"silent", "", ""}); // starts, but gives no audio: no track
    // This song has a name but no title, and the sheet uses the name for its TITLE.
    sink->beginSong({"two", "", ""});
    ASSERT_TRUE(sink->write(cd, audio.data(), audio.size() * 2));
    // Audio in another format is refused with an error, yet the image stays usable: finish
    // succeeds, and the frame count below shows that nothing of this block was written.
    EXPECT_FALSE(sink->write(AudioFormat{48000, 16, 2}, audio.data(), audio.size() * 2));
    EXPECT_THAT(sink->error(), HasSubstr("44100 Hz 16-bit stereo"));
    ASSERT_TRUE(sink->finish()) << sink->error();

    // libsndfile expects the format field to be zero when a file is opened for reading, so the
    // structure is cleared.
    SF_INFO info{};
    SNDFILE *file = sf_open((folder + "/disc.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<int16_t> samples(static_cast<size_t>(info.frames) * 2);
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    // Two songs of two sectors each make 2352 frames.
    EXPECT_EQ(info.frames, 588 * 4);
    // Samples are interleaved, so frame n begins at index 2 * n; frame 999 is the last one with
    // audio of the first song.
    EXPECT_EQ(samples[2 * 999], 1000);
    EXPECT_EQ(samples[2 * 1000], 0) << "the first song's last sector is filled with silence";
    EXPECT_EQ(samples[2 * 1176], 1000) << "the second song starts on sector 2";
    std::filesystem::path cue = folder + "/disc.cue";
    std::ifstream in(cue);
    std::string sheet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first song takes two sectors, so the second starts at 00:00:02, where the last field
    // counts frames and not hundredths.
    EXPECT_THAT(sheet, HasSubstr("TITLE \"two\"\n    INDEX 01 00:00:02\n"));
    EXPECT_THAT(sheet, HasSubstr("PERFORMER \"Pianist\""));
    EXPECT_THAT(sheet, testing::Not(HasSubstr("silent")));
    // The silent song must not use up a track number either, so the sheet ends with track 2.
    EXPECT_THAT(sheet, testing::Not(HasSubstr("TRACK 03")));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace host
