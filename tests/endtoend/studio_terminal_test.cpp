// studio at a terminal of 80 columns (a pseudo-terminal): the progress line of a render stays
// within the width, and messages printed during the render keep a line of their own; the keys
// while playing, and what they change.
#include "tests/endtoend/studio_run.h"
#include "tests/support/song_bytes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TerminalRun {
    int exitCode = -1;
    std::string output; // everything the terminal received
};

// studio started on a pseudo-terminal of the given width, with the environment of the caller
// plus `environment`.
class TerminalSession {
  public:
    TerminalSession(const std::vector<std::string> &arguments,
                    const std::vector<std::pair<std::string, std::string>> &environment, int columns) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        child = forkpty(&controller, nullptr, nullptr, &size);
        if (child == 0) {
            for (const auto &[name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            std::string program = studiorun::binFolder() + "/studio";
            std::vector<char *> argv{program.data()};
            std::vector<std::string> copies = arguments;
            for (std::string &argument : copies)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~TerminalSession() {
        if (child > 0 && exitCode == -2) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (controller >= 0)
            close(controller);
    }
    bool started() const { return child > 0; }
    pid_t pid() const { return child; }

    // Reads until the output holds `text` (or, with an empty text, until the program closes the
    // terminal); false when that did not happen within the time.
    bool readUntil(const std::string &text, int timeoutMs = 30000) {
        char buffer[4096];
        size_t from = text.empty() ? 0 : output.size() - std::min(output.size(), text.size());
        while (text.empty() || output.find(text, from) == std::string::npos) {
            pollfd wait{controller, POLLIN, 0};
            if (poll(&wait, 1, timeoutMs) <= 0)
                return false;
            ssize_t n = read(controller, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return text.empty(); // EIO once the program has closed the terminal
            output.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    void type(const std::string &keys) { (void)!write(controller, keys.data(), keys.size()); }
    // The terminal's mode as the program left it (master and slave share it).
    termios mode() const {
        termios now{};
        tcgetattr(controller, &now);
        return now;
    }
    int wait() {
        readUntil("");
        int status = 0;
        waitpid(child, &status, 0);
        exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
        return exitCode;
    }

    std::string output;

  private:
    pid_t child = -1;
    int controller = -1;
    int exitCode = -2;
};

TerminalRun runOnTerminal(const std::vector<std::string> &arguments,
                          const std::vector<std::pair<std::string, std::string>> &environment, int columns) {
    TerminalSession session(arguments, environment, columns);
    TerminalRun run;
    if (!session.started())
        return run;
    run.exitCode = session.wait();
    run.output = session.output;
    return run;
}

// What the terminal shows, line by line, from the bytes it received: carriage returns go back
// to the first column, ESC [ K clears to the end of the line; widest is the furthest column any
// character reached.
struct Screen {
    std::vector<std::string> lines;
    size_t widest = 0;
};

Screen replay(const std::string &bytes) {
    Screen screen;
    std::string line;
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i++) {
        char c = bytes[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            screen.lines.push_back(line);
            line.clear();
            column = 0;
        } else if (c == '\x1b' && bytes.compare(i, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            column++;
            screen.widest = std::max(screen.widest, column);
        }
    }
    if (!line.empty())
        screen.lines.push_back(line);
    return screen;
}

TEST(StudioAtATerminal, RenderOutputFitsEightyColumnsAndKeepsMessagesVisible) {
    ASSERT_FALSE(studiorun::binFolder().empty()) << "STUDIO_BIN_DIR is not set";
    studiorun::StudioSession session; // for its folder
    fs::create_directories(session.path("rolls"));
    // Many songs with long names, so the progress line is drawn often and must be shortened.
    for (int i = 0; i < 12; i++)
        fs::copy_file(studiorun::examplesFolder() + "/minuet.pc",
                      session.path("rolls/" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) +
                                   " a Pianocorder roll with a very long name that goes on and on.pc"));
    TerminalRun run =
        runOnTerminal({"--midi-out", "No Such Synth", "-o", session.path("tape/"), session.path("rolls")},
                      {{"STUDIO_PROFILE", session.path("profile")},
                       {"STUDIO_MIDI", "virtual"},
                       {"STUDIO_MIDI_OUTS", "Demo Synth"}},
                      80);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Screen screen = replay(run.output);
    EXPECT_LE(screen.widest, 80u) << run.output;
    EXPECT_THAT(screen.lines,
                testing::Contains("[Error opening MIDI devices] Unable to locate your MIDI OUT device"))
        << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("%")) << "no progress line was drawn";
    EXPECT_EQ(std::distance(fs::directory_iterator(session.path("tape")), fs::directory_iterator()), 12);
}

} // namespace

namespace {

bool rawMode(const termios &mode) {
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

class LiveKeysAtATerminal : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(studiorun::binFolder().empty()) << "STUDIO_BIN_DIR is not set"; }

    std::unique_ptr<TerminalSession> start() {
        // Paced output, so the songs take their time and the keys arrive while they play.
        return std::make_unique<TerminalSession>(
            std::vector<std::string>{"--no-midi", "--realtime", "-o", "null",
                                     studiorun::examplesFolder() + "/minuet.pc",
                                     studiorun::examplesFolder() + "/minuet.mid"},
            std::vector<std::pair<std::string, std::string>>{{"STUDIO_PROFILE", session.path("profile")},
                                                             {"STUDIO_MIDI", "virtual"}},
            80);
    }

    studiorun::StudioSession session; // for its folder
};

TEST_F(LiveKeysAtATerminal, KeysPauseSkipAndQuitAndTheTerminalIsPutBack) {
    auto studio = start();
    ASSERT_TRUE(studio->started());
    ASSERT_TRUE(studio->readUntil("minuet.pc  0:00:0")) << studio->output;
    EXPECT_TRUE(rawMode(studio->mode()));
    EXPECT_THAT(studio->output,
                testing::HasSubstr(" / 0:00:50  tempo 100%  transpose 0  volume 0  MIDI off"));
    studio->type("\x1b[C\x1b[C"); // forward 10 s
    ASSERT_TRUE(studio->readUntil("minuet.pc  0:00:1")) << studio->output;
    studio->type(" ");
    ASSERT_TRUE(studio->readUntil("[paused] minuet.pc")) << studio->output;
    studio->type(" \x1b[B"); // resume, then the next song
    ASSERT_TRUE(studio->readUntil("Minuet in G major  0:00:0")) << studio->output;
    studio->type("q");
    EXPECT_EQ(studio->wait(), 0) << studio->output;
    EXPECT_FALSE(rawMode(studio->mode())) << "the terminal was left in raw mode";
}

TEST_F(LiveKeysAtATerminal, SignalsPutTheTerminalBack) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto studio = start();
        ASSERT_TRUE(studio->started());
        ASSERT_TRUE(studio->readUntil("minuet.pc  0:00:0")) << studio->output;
        ASSERT_TRUE(rawMode(studio->mode()));
        kill(studio->pid(), signal);
        int exitCode = studio->wait();
        EXPECT_EQ(exitCode, 128 + signal) << studio->output; // as the shell reports a program ended by it
        EXPECT_FALSE(rawMode(studio->mode())) << "the terminal was left in raw mode";
    }
}

} // namespace

namespace {

// Two minutes of steady notes, one every 200 ms at 100 % (480 ticks a beat at 120 beats a
// minute), each held 125 ms, on four keys in turn.
support::Bytes steadyNotes() {
    using support::operator+;
    support::Bytes events;
    for (int i = 0; i < 600; i++) {
        auto key = static_cast<uint8_t>(60 + i % 4 * 4);
        events = events + support::shortEvent(i == 0 ? 0 : 72, {0x90, key, 0x50}) +
                 support::shortEvent(120, {0x80, key, 0x00});
    }
    return support::midiSong(events);
}

// The note-ons the virtual port has received so far.
size_t noteOnsLogged(const std::string &log) {
    size_t count = 0;
    for (const std::string &line : studiorun::readLines(log)) {
        // "<port>\t9c kk vv": a note-on, unless its velocity is 0 (a line still being written is
        // shorter).
        size_t bytes = line.find('\t');
        if (bytes != std::string::npos && line.size() == bytes + 9 && line[bytes + 1] == '9' &&
            line.compare(bytes + 7, 2, "00") != 0)
            count++;
    }
    return count;
}

class LiveAdjustmentKeys : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(studiorun::binFolder().empty()) << "STUDIO_BIN_DIR is not set";
        std::ofstream(song, std::ios::binary)
            .write(reinterpret_cast<const char *>(steadyNotes().data()),
                   static_cast<std::streamsize>(steadyNotes().size()));
    }

    std::unique_ptr<TerminalSession> start(std::vector<std::string> options) {
        // The piano's part goes to MIDI too (PCMIDIOut), so the port hears the frames' timing.
        for (const char *argument :
             {"--midi-out", "Test Synth", "--set", "PCMIDIOut=1", "--realtime", "-o", "null"})
            options.push_back(argument);
        options.push_back(song);
        return std::make_unique<TerminalSession>(
            options,
            std::vector<std::pair<std::string, std::string>>{{"STUDIO_PROFILE", session.path("profile")},
                                                             {"STUDIO_MIDI", "virtual"},
                                                             {"STUDIO_MIDI_OUTS", "Test Synth"},
                                                             {"STUDIO_MIDI_LOG", log}},
            120);
    }

    // Note-ons the port receives in three seconds of playing.
    size_t noteOnsInThreeSeconds() const {
        size_t before = noteOnsLogged(log);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return noteOnsLogged(log) - before;
    }

    std::string keptSettings() const { return studiorun::readText(session.path("profile/settings.txt")); }

    studiorun::StudioSession session; // for its folder
    std::string song = session.path("steady.mid");
    std::string log = session.path("midi.log");
};

TEST_F(LiveAdjustmentKeys, ControlWindowKeysChangeTheStatusAndTheMusicAndAreKept) {
    auto studio = start({});
    ASSERT_TRUE(studio->started());
    ASSERT_TRUE(studio->readUntil("tempo 100%  transpose 0  volume 0  MIDI Test Synth")) << studio->output;
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the MIDI starts after its sync delay
    size_t atNormalTempo = noteOnsInThreeSeconds();

    studio->type(std::string(100, 'm')); // a hundred steps up: 200 %, the end of the range
    ASSERT_TRUE(studio->readUntil("tempo 200%  transpose 0")) << studio->output;
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the frames in the delay rings go out first
    size_t atDoubleTempo = noteOnsInThreeSeconds();
    // About 15 and 30.
    EXPECT_GE(atNormalTempo, 12u);
    EXPECT_GT(atDoubleTempo, atNormalTempo * 3 / 2) << "at 100 %: " << atNormalTempo;

    const std::pair<std::string, std::string> keys[] = {
        {"m", "tempo 200%  transpose 0  volume 0"},        // the maximum holds
        {"n", "tempo 199%  transpose 0  volume 0"},        // tempo down
        {">>", "tempo 199%  transpose +2  volume 0"},      // transposition up
        {"<", "tempo 199%  transpose +1  volume 0"},       // and down
        {",,,", "tempo 199%  transpose +1  volume -3"},    // volume down
        {".", "tempo 199%  transpose +1  volume -2"},      // and up
        {"`", "tempo 100%  transpose 0  volume 0"},        // reset
        {"NMM>.~n,", "tempo 99%  transpose 0  volume -1"}, // capitals, and ~ resets too
    };
    for (const auto &[typed, shown] : keys) {
        SCOPED_TRACE(typed);
        studio->type(typed);
        ASSERT_TRUE(studio->readUntil(shown + "  MIDI Test Synth")) << studio->output;
    }
    studio->type("q");
    EXPECT_EQ(studio->wait(), 0) << studio->output;
    // Kept as the component keeps the control window's values.
    std::string kept = keptSettings();
    EXPECT_THAT(kept, testing::HasSubstr("TempoPercent=99"));
    EXPECT_THAT(kept, testing::HasSubstr("VolumeOffset=-1"));
}

TEST_F(LiveAdjustmentKeys, KeysStartFromTheOneRunValuesWhichAreNotKept) {
    auto studio = start({"--tempo", "150", "--transpose", "-12", "--volume", "32"});
    ASSERT_TRUE(studio->started());
    ASSERT_TRUE(studio->readUntil("tempo 150%  transpose -12  volume +32")) << studio->output;
    studio->type("m<.");
    ASSERT_TRUE(studio->readUntil("tempo 151%  transpose -12  volume +32")) << studio->output;
    studio->type(">q");
    EXPECT_EQ(studio->wait(), 0) << studio->output;
    std::string kept = keptSettings();
    for (const char *value : {"TempoPercent", "TransposeOffset", "VolumeOffset"})
        EXPECT_THAT(kept, testing::Not(testing::HasSubstr(value)));
}

// The delete question at a terminal names the file; a bare Enter keeps it, "y" deletes it.
TEST_F(LiveKeysAtATerminal, DeleteQuestionKeepsTheFileOnABareEnter) {
    std::string song = session.path("doomed.pc");
    for (const char *reply : {"\r", "y\r"}) {
        std::ofstream(song) << "D";
        TerminalSession studio({"--delete", song}, {{"STUDIO_PROFILE", session.path("profile")}}, 80);
        ASSERT_TRUE(studio.started());
        ASSERT_TRUE(studio.readUntil("(Enter: Cancel): ")) << studio.output;
        EXPECT_THAT(studio.output, testing::HasSubstr("This will delete the file " + song));
        studio.type(reply);
        bool enter = reply[0] == '\r';
        EXPECT_EQ(studio.wait(), enter ? 1 : 0) << studio.output;
        EXPECT_EQ(fs::exists(song), enter) << studio.output;
    }
}

} // namespace
