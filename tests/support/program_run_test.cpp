// The program runner the studio tests stand on: exit status, captured output, the environment and
// folder it is given, and runs that hang or cannot start.
#include "tests/support/program_run.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

// The environment stays empty unless the test fills it, so a script sees only what its test hands
// over.
support::ProgramRun shell(const std::string &script) {
    support::ProgramRun run;
    run.program = "/bin/sh";
    run.arguments = {"-c", script};
    return run;
}

TEST(ProgramRun, CapturesExitStatusAndBothOutputs) {
    support::ProgramResult result =
        support::runProgram(shell("printf 'to out'; printf 'to err' >&2; exit 3"));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, "to out");
    EXPECT_EQ(result.err, "to err");
}

TEST(ProgramRun, ArgumentsReachTheProgramUnchangedAndStdinIsEmpty) {
    support::ProgramRun run = shell("printf '%s|' \"$@\"; cat");
    // After sh -c and the script, the first word becomes $0, so "name" is not part of "$@". The
    // other four are printed with a bar after each; the empty one makes the closing double bar,
    // and cat adds nothing from /dev/null.
    run.arguments.insert(run.arguments.end(), {"name", "My Song.pc", "say \"hi\"", "$HOME", ""});
    EXPECT_EQ(support::runProgram(run).out, "My Song.pc|say \"hi\"|$HOME||");
}

TEST(ProgramRun, GetsOnlyTheGivenEnvironmentAndRunsInTheGivenFolder) {
    support::TemporaryFolder folder("program-run-test");
    // ${HOME-unset} gives "unset" only when HOME is absent, which shows that the caller's
    // variables were not passed on.
    support::ProgramRun run = shell("printf '%s %s %s' \"$STUDIO_A\" \"${HOME-unset}\" \"$(pwd)\"");
    run.environment = {{"STUDIO_A", "a value"}};
    run.workingFolder = folder.folder().string();
    // The expected path is made canonical because pwd may print the folder with symbolic links
    // resolved.
    EXPECT_EQ(support::runProgram(run).out,
              "a value unset " + std::filesystem::canonical(folder.folder()).string());

    ::setenv("STUDIO_PROGRAM_RUN_TEST", "1", 1);
    std::map<std::string, std::string> kept = support::environmentWithout("STUDIO_");
    EXPECT_EQ(kept.count("STUDIO_PROGRAM_RUN_TEST"), 0u);
    EXPECT_EQ(support::environmentWithout("").at("STUDIO_PROGRAM_RUN_TEST"), "1");
    ::unsetenv("STUDIO_PROGRAM_RUN_TEST");
}

TEST(ProgramRun, AHangingRunIsKilledAndAMissingProgramReported) {
    // exec turns the shell itself into sleep, so the kill reaches the sleeping process and leaves
    // no orphan. The text printed before it must still be captured.
    support::ProgramRun hanging = shell("printf started; exec sleep 30");
    hanging.timeoutSeconds = 1;
    support::ProgramResult result = support::runProgram(hanging);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.out, "started");

    support::ProgramRun missing;
    missing.program = "/nonexistent/studio";
    result = support::runProgram(missing);
    EXPECT_EQ(result.exitCode, -1);
    // With no program to write to stderr, the message comes from the runner and must name the
    // path.
    EXPECT_NE(result.err.find("/nonexistent/studio"), std::string::npos);
}

TEST(StartedProgram, EndsWithItsStatusOrMinusOneWhenASignalKillsIt) {
    support::TemporaryFolder folder("program-run-test");
    const std::string ready = folder.path("ready");
    // The shell runs a trap only after its current command ends, so the loop sleeps in steps of 10
    // ms to answer soon. The ready file is made after the trap is set and so tells that the signal
    // can be sent.
    support::StartedProgram stopping(
        shell("trap 'exit 130' INT; : > '" + ready + "'; while :; do sleep 0.01; done"));
    ASSERT_TRUE(stopping.started());
    // Until the trap is set the signal would kill the shell.
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stopping.signal(SIGINT);
    // The trap turns the signal into a normal exit, so the status 130 arrives and not -1.
    EXPECT_EQ(stopping.wait(), 130);

    // No handler can catch SIGKILL, so this program ends without an exit status.
    support::StartedProgram killed(shell("exec sleep 30"));
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.wait(), -1);
}

} // namespace
