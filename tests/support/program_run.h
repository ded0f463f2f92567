// Runs a program (studio, as a user would) without a shell: posix_spawn with the arguments as
// given, an environment of the caller's choosing, output captured to files and read back.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace support {

struct ProgramRun {
    std::string program;                // absolute path
    std::vector<std::string> arguments; // after the program's name
    // The program's whole environment (see environmentWithout).
    std::map<std::string, std::string> environment;
    std::string workingFolder; // empty: the caller's
    std::string outputFolder;  // where stdout.txt and stderr.txt are written; empty: a temporary one
    int timeoutSeconds = 120;  // a run that takes longer is killed
    std::string inputPath;     // the file stdin reads; empty: /dev/null
};

struct ProgramResult {
    int exitCode = -1; // -1 when the program did not exit normally (or did not start)
    bool timedOut = false;
    std::string out;
    std::string err;
    long peakMemoryKb = 0; // the program's largest resident set
    double seconds = 0;    // wall-clock time it ran
};

// The caller's environment without the variables whose names start with prefix (all of it for
// an empty prefix).
std::map<std::string, std::string> environmentWithout(const std::string &prefix);

ProgramResult runProgram(const ProgramRun &run);

// A program started and left running, for tests that signal it; stdin is /dev/null, output is
// inherited.
class StartedProgram {
  public:
    explicit StartedProgram(const ProgramRun &run);
    ~StartedProgram(); // kills the program when it still runs
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    bool started() const { return child > 0; }
    void signal(int number);
    // Waits for the end; answers the exit code, -1 when a signal ended the program.
    int wait();

  private:
    pid_t child = 0;
};

} // namespace support
