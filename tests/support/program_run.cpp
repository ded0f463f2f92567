/*
 * Starts child processes with posix_spawn and collects how they ended. Both ways of running go
 * through spawn, which builds the argument and environment lists and the redirections. runProgram
 * sends the output to files, polls until the child ends or the deadline passes, then reads the
 * files back. StartedProgram only keeps the process id for a later signal or wait; an id of 0
 * means there is no child, and signal, wait and the destructor test for that before they act.
 */
#include "tests/support/program_run.h"

#include "tests/support/temporary_folder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace support {

namespace {

// argv or envp: the texts' storage and the NULL-terminated list of pointers into it.
struct TextList {
    std::vector<std::string> texts;
    std::vector<char *> pointers;
    // The pointers lead into texts, so they hold only while this object lives and texts stays
    // unchanged. Each call builds the list anew.
    char **list() {
        pointers.clear();
        for (std::string &text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

// The program's path becomes argv[0], and the caller's arguments follow it.
TextList argumentList(const ProgramRun &run) {
    TextList list{{run.program}, {}};
    list.texts.insert(list.texts.end(), run.arguments.begin(), run.arguments.end());
    return list;
}

TextList environmentList(const ProgramRun &run) {
    TextList list;
    for (const auto &[name, value] : run.environment)
        list.texts.push_back(name + "=" + value);
    return list;
}

// Spawns the program with stdin from /dev/null and, when given, stdout and stderr into files.
int spawn(pid_t &child, const ProgramRun &run, const std::string &outPath, const std::string &errPath) {
    TextList arguments = argumentList(run);
    TextList environment = environmentList(run);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, run.inputPath.empty() ? "/dev/null" : run.inputPath.c_str(),
                                     O_RDONLY, 0);
    if (!outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child carries out file actions in the order they were added. With the folder change
    // last, relative input and output paths still count from the caller's folder.
    if (!run.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, run.workingFolder.c_str());
    int spawned =
        posix_spawn(&child, run.program.c_str(), &actions, nullptr, arguments.list(), environment.list());
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

} // namespace

std::map<std::string, std::string> environmentWithout(const std::string &prefix) {
    std::map<std::string, std::string> environment;
    for (char **entry = environ; *entry != nullptr; entry++) {
        std::string text = *entry;
        size_t equals = text.find('=');
        // Splits at the first equals sign, so A=b=c gives the name A and the value b=c. An entry
        // without one is dropped.
        if (equals != std::string::npos && (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0))
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return environment;
}

ProgramResult runProgram(const ProgramRun &run) {
    ProgramResult result;
    // Declared out here so that a temporary output folder lasts until the files have been read; it
    // is removed on return.
    std::unique_ptr<TemporaryFolder> scratch;
    std::string outputFolder = run.outputFolder;
    if (outputFolder.empty()) {
        scratch = std::make_unique<TemporaryFolder>("program-run");
        outputFolder = scratch->folder().string();
    }
    std::string outPath = outputFolder + "/stdout.txt", errPath = outputFolder + "/stderr.txt";
    auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    int spawned = spawn(child, run, outPath, errPath);
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so the text is made from its result and not
        // from errno.
        result.err = "cannot start " + run.program + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    struct rusage usage {};
    auto deadline = started + std::chrono::seconds(run.timeoutSeconds);
    while (true) {
        // With WNOHANG the call answers 0 while the child runs, which leaves room to check the
        // deadline. wait4 also fills in the resource usage that the peak memory comes from.
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (done < 0) {
            result.err = std::string("waiting for the program failed: ") + std::strerror(errno);
            return result;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Reaps the killed child so that no zombie stays behind. On this path exitCode keeps
            // its -1, and the time and memory fields stay 0.
            wait4(child, &status, 0, &usage);
            result.timedOut = true;
            result.out = readText(outPath);
            result.err = readText(errPath) + "\n" + run.program + " did not finish within " +
                         std::to_string(run.timeoutSeconds) + " s";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.peakMemoryKb = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

StartedProgram::StartedProgram(const ProgramRun &run) {
    // A failed start does not throw; the id is set back to 0, and started() then answers false.
    if (spawn(child, run, "", "") != 0)
        child = 0;
}

StartedProgram::~StartedProgram() {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

void StartedProgram::signal(int number) {
    if (child > 0)
        kill(child, number);
}

int StartedProgram::wait() {
    if (child <= 0)
        return -1;
    int status = 0;
    pid_t done = waitpid(child, &status, 0);
    // Once reaped, the id may be given to another process, so it is forgotten: a later signal or
    // the destructor does nothing, and a second wait answers -1.
    child = 0;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace support
