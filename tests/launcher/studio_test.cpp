// studio as a user meets it: a copy of the program in a folder of its own, with stand-in kernels
// and report agents beside it.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/temporary_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readWholeFile(const fs::path &path) {
    return support::readText(path);
}

std::string standIn(const std::string &name) {
    return std::string(STAND_IN_DIR) + "/lib" + name + ".so";
}

struct RunResult {
    int exitCode = -1;
    std::string output;
    std::string errors;
    std::string debugLog;
    std::string log;
};

// Gives each test a fresh root folder with a bin folder holding studio and its platform libraries.
// A test adds the kernel and agent it wants, then calls run, which starts the program and gathers
// exit code, output and both logs. Logs lie in the root, outside bin, and are not cleared between
// two runs of one test.
class StudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = root / "bin";
        fs::create_directories(folder);
        fs::copy_file(STUDIO_PROGRAM, folder / "studio");
        for (const char *library : {PLATFORM_LIBRARY, PLATFORM_CORE_LIBRARY})
            fs::copy_file(library, folder / fs::path(library).filename());
    }

    void putKernel(const std::string &name) { fs::copy_file(standIn(name), folder / "libzentil.so"); }
    void putAgent(const std::string &name) { fs::copy_file(standIn(name), folder / "libfullsoft.so"); }

    RunResult run(const std::vector<std::string> &arguments,
                  const std::map<std::string, std::string> &extra = {}) {
        support::ProgramRun run;
        run.program = (folder / "studio").string();
        run.arguments = arguments;
        run.environment = support::environmentWithout("STUDIO_");
        std::map<std::string, std::string> &environment = run.environment;
        environment["STUDIO_TEST_LOG"] = (root / "log.txt").string();
        environment["STUDIO_DEBUG_LOG"] = (root / "debug.txt").string();
        environment["STUDIO_PROFILE"] = (root / "profile").string();
        // A preloaded agent comes before the sanitizer runtime; that is fine for these runs.
        environment["ASAN_OPTIONS"] +=
            (environment["ASAN_OPTIONS"].empty() ? "" : ":") + std::string("verify_asan_link_order=0");
        // These come last so that a test can override the settings made above.
        for (auto &[name, value] : extra)
            environment[name] = value;
        run.workingFolder = root.string();
        run.outputFolder = root.string();

        RunResult result;
        support::ProgramResult ran = support::runProgram(run);
        result.exitCode = ran.exitCode;
        result.output = ran.out;
        result.errors = ran.err;
        // The logs are read only after the program has ended, because unloading writes the last
        // lines.
        result.debugLog = readWholeFile(root / "debug.txt");
        result.log = readWholeFile(root / "log.txt");
        return result;
    }

    // The lines the stand-in kernel logs for one run with these arguments.
    std::string kernelLines(const std::string &commandLine) const {
        // The order of these lines is part of the check: folder, instance, icon and name must
        // reach the kernel before run does. An empty command line shows as [].
        return "kernel zentil_getKernel null\n"
               "1000 args=1 result=null [" +
               folder.string() +
               "]\n"
               "2000 args=1 result=null main-program\n"
               "2100 args=1 result=null icon=0\n"
               "2200 args=1 result=null [Orvesk Vantor3]\n"
               "92773 args=2 result=slot [" +
               commandLine +
               "]\n"
               "callbacks 1000/1 -> 1 1\n"
               "callbacks 2000/3 -> 1 1\n"
               "callbacks 1000/2 -> 0 -1\n"
               "callbacks 2000/1 -> 0 -1\n"
               "callbacks 3000/1 -> 0 -1\n";
    }

    // The name has a space in it, so these tests also cover program paths with spaces. This member
    // must stay before root, which is initialised from it.
    support::TemporaryFolder temporary{"studio run"};
    fs::path root = temporary.folder();
    fs::path folder;
};

const char NO_AGENT[] = "(QFA)Talkback error: Can't initialize.\n";

TEST_F(StudioTest, SendsTheKernelItsIdentityAndCommandLineAndExitsWithItsCode) {
    putKernel("kernel_stand_in");
    RunResult result =
        run({"--output", "wav", "My Song.pc", "say \"hi\""}, {{"STUDIO_TEST_KERNEL_EXIT", "42"}});
    EXPECT_EQ(result.exitCode, 42) << result.errors;
    // The whole log is compared, so an extra, missing or reordered message fails. Only the two
    // arguments that hold a space or a quote come out quoted.
    EXPECT_EQ(result.log,
              kernelLines("--output wav \"My Song.pc\" \"say \\\"hi\\\"\"") + "kernel unloaded\n");
    EXPECT_EQ(result.debugLog, NO_AGENT);
    EXPECT_EQ(result.errors, "");
}

TEST_F(StudioTest, UnansweredRunExitsWithZero) {
    putKernel("kernel_stand_in");
    // STUDIO_TEST_KERNEL_EXIT is not set here, so the kernel leaves run unanswered.
    RunResult result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.log, kernelLines("") + "kernel unloaded\n");
}

struct AgentCase {
    const char *agent;
    const char *debugLine;
    // What the agent logs while studio starts it; "agent unloaded" here means studio let it go.
    const char *agentLines;
};

// Joins the fixture with a table of agents; the test body runs once per AgentCase.
class StudioAgentTest : public StudioTest, public ::testing::WithParamInterface<AgentCase> {};

TEST_P(StudioAgentTest, StartsTheAgentBesideTheProgram) {
    const AgentCase &c = GetParam();
    putKernel("kernel_stand_in");
    putAgent(c.agent);
    // The exit code 3 comes from the kernel, so the run must carry on to it whatever became of the
    // agent.
    RunResult result = run({"x"}, {{"STUDIO_TEST_KERNEL_EXIT", "3"}});
    EXPECT_EQ(result.exitCode, 3) << result.errors;
    EXPECT_EQ(result.debugLog, c.debugLine);
    std::string expected = std::string(c.agentLines) + kernelLines("x") + "kernel unloaded\n";
    // An agent still in use stays loaded until the process ends.
    if (std::string(c.agentLines).find("agent unloaded") == std::string::npos)
        expected += "agent unloaded\n";
    // The agent's lines come first because it is started before the kernel is loaded; at the end
    // the kernel goes before the agent.
    EXPECT_EQ(result.log, expected);
}

const char EX_CALL[] = "agent FCLibraryVersion 8\nagent FCInitializeWithManifestInternalEx 1 8 0 0\n";

// The answers 0 and 3 (already initialized) keep the agent loaded, while 4 and 6 get it unloaded
// before the kernel starts. Agents without a usable version or initialisation export are let go as
// well, with "Can't initialize." as the message. The agent's name becomes part of the test name,
// so it may hold only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Agents, StudioAgentTest,
    ::testing::Values(
        AgentCase{
            "agent_v6_ex0", "(QFA)Talkback managed to startup hooray crash at will commander\n",
            "agent loaded\nagent FCLibraryVersion 8\nagent FCInitializeWithManifestInternalEx 1 8 0 0\n"},
        AgentCase{
            "agent_v6_ex3", "(QFA)Talkback error: Already initialized.\n",
            "agent loaded\nagent FCLibraryVersion 8\nagent FCInitializeWithManifestInternalEx 1 8 0 0\n"},
        AgentCase{"agent_v6_ex4", "(QFA)Talkback error: Failure.\n",
                  "agent loaded\nagent FCLibraryVersion 8\nagent FCInitializeWithManifestInternalEx 1 8 0 0\n"
                  "agent unloaded\n"},
        AgentCase{"agent_v6_plain0", "(QFA)Talkback managed to startup hooray crash at will commander\n",
                  "agent loaded\nagent FCLibraryVersion 8\nagent FCInitializeWithManifestInternal 8 0\n"},
        AgentCase{"agent_v6_plain6", "(QFA)Talkback error: Invalid parameter.\n",
                  "agent loaded\nagent FCLibraryVersion 8\nagent FCInitializeWithManifestInternal 8 0\n"
                  "agent unloaded\n"},
        AgentCase{"agent_v6_no_init", NO_AGENT, "agent loaded\nagent FCLibraryVersion 8\nagent unloaded\n"},
        AgentCase{"agent_v5", NO_AGENT, "agent loaded\nagent FCLibraryVersion 8\nagent unloaded\n"},
        AgentCase{"agent_no_exports", NO_AGENT, "agent loaded\nagent unloaded\n"}),
    [](const ::testing::TestParamInfo<AgentCase> &info) { return std::string(info.param.agent); });

TEST_F(StudioTest, AnAgentAlreadyLoadedIsUsedAndNeverUnloaded) {
    putKernel("kernel_stand_in");
    // Preloaded from another folder (one without spaces, which the preload list cannot hold);
    // nothing beside the program.
    support::TemporaryFolder elsewhere("studio-preload");
    fs::path agent = elsewhere.path("libfullsoft.so");
    fs::copy_file(standIn("agent_v6_ex4"), agent);
    RunResult result = run({}, {{"LD_PRELOAD", agent.string()}, {"STUDIO_TEST_KERNEL_EXIT", "0"}});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.debugLog, "(QFA)Talkback error: Failure.\n");
    // Initialisation failed, yet the agent stays in the process until it ends.
    EXPECT_EQ(result.log, std::string("agent loaded\n") + EX_CALL + kernelLines("") +
                              "kernel unloaded\nagent unloaded\n");
}

// The version and the usage need neither the report agent nor the kernel; any other command
// line goes to the kernel.
TEST_F(StudioTest, VersionAndUsageAreAnsweredWithoutTheKernel) {
    // The agent is put in place on purpose: had studio started it, its lines would appear in the
    // log, which must stay empty.
    putAgent("agent_v6_ex0");
    for (const char *asked : {"--version", "--help", "-h"}) {
        RunResult result = run({asked});
        EXPECT_EQ(result.exitCode, 0) << asked << ": " << result.errors;
        // rfind with position 0 can match only at the start of the text, so this tests for a
        // prefix.
        EXPECT_EQ(result.output.rfind(std::string(asked) == "--version" ? "studio " : "Usage: studio", 0), 0u)
            << result.output;
        EXPECT_EQ(result.errors + result.debugLog + result.log, "") << asked;
    }
    // Here --version is not the first argument, so the line goes to the kernel, and none was put
    // beside the program.
    RunResult withMore = run({"-q", "--version"});
    EXPECT_EQ(withMore.exitCode, 1);
    EXPECT_THAT(withMore.errors, ::testing::HasSubstr("cannot load the host kernel"));
}

TEST_F(StudioTest, MissingKernelEndsWithAMessage) {
    RunResult result = run({"song.pc"});
    EXPECT_EQ(result.exitCode, 1);
    std::string expected = "studio: cannot load the host kernel " + (folder / "libzentil.so").string() + ": ";
    // Only the start is compared, since the reason after it comes from the system's loader and its
    // wording varies.
    EXPECT_EQ(result.errors.rfind(expected, 0), 0u) << result.errors;
    // There must be more than a line break after the colon, that is, an actual reason.
    EXPECT_GT(result.errors.size(), expected.size() + 1);
    // The agent's message is there although the kernel failed, because the agent is tried first.
    EXPECT_EQ(result.debugLog, NO_AGENT);
    EXPECT_EQ(result.log, "");
}

TEST_F(StudioTest, KernelWithoutItsExportEndsWithAMessage) {
    putKernel("kernel_stand_in_without_export");
    RunResult result = run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "studio: the host kernel " + (folder / "libzentil.so").string() +
                                 " has no export zentil_getKernel\n");
    // The library did load, so it must also be unloaded on this way out.
    EXPECT_EQ(result.log, "kernel unloaded\n");
}

TEST_F(StudioTest, KernelWithoutAnObjectEndsWithAMessage) {
    putKernel("kernel_stand_in");
    RunResult result = run({}, {{"STUDIO_TEST_KERNEL_NULL", "1"}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors,
              "studio: the host kernel " + (folder / "libzentil.so").string() + " gave no kernel object\n");
    // No message may reach the kernel after the null answer, yet its library is still unloaded.
    EXPECT_EQ(result.log, "kernel zentil_getKernel null\nkernel unloaded\n");
}

TEST_F(StudioTest, ABrokenKernelFileEndsWithAMessage) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // studio tries to load it.
    std::ofstream(folder / "libzentil.so") << "not a library";
    RunResult result = run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("studio: cannot load the host kernel "), std::string::npos) << result.errors;
}

} // namespace
