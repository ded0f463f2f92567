// studio at a terminal of 80 columns (a pseudo-terminal): the progress line of a render stays
// within the width, and messages printed during the render keep a line of their own.
#include "tests/endtoend/studio_run.h"

#include <cerrno>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TerminalRun {
    int exitCode = -1;
    std::string output; // everything the terminal received
};

// Runs bin/studio on a pseudo-terminal of the given width, with the environment of the caller
// plus `environment`.
TerminalRun runOnTerminal(const std::vector<std::string> &arguments,
                          const std::vector<std::pair<std::string, std::string>> &environment, int columns) {
    TerminalRun run;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    int controller = -1;
    pid_t child = forkpty(&controller, nullptr, nullptr, &size);
    if (child < 0)
        return run;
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
    char buffer[4096];
    for (;;) {
        pollfd wait{controller, POLLIN, 0};
        if (poll(&wait, 1, 60000) <= 0)
            break;
        ssize_t n = read(controller, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EIO once the program has closed the terminal
        run.output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(controller);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    TerminalRun run = runOnTerminal(
        {"--set", "MIDIOutDevName=No Such Synth", "-o", session.path("tape/"), session.path("rolls")},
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
