/*
 * Checks where debug text goes: to a capture callback, to the file named by STUDIO_DEBUG_LOG, or
 * to stderr. The destination is process-wide state, so the fixture clears the two variables and
 * the callback before each test. The tests then turn destinations on and show the order between
 * them: capture goes before the log file, and the log file before stderr.
 */
#include "platform/debugoutput/debug_output.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

class DebugOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.unset("STUDIO_DEBUG_LOG");
        environment.unset("STUDIO_DEBUG");
        setDebugOutputCapture(nullptr, nullptr);
    }
    // Also runs after a failed assertion, so no callback is left pointing at a string that lived
    // in the test body.
    void TearDown() override { setDebugOutputCapture(nullptr, nullptr); }

    std::string stderrOf(const char *text) {
        ::testing::internal::CaptureStderr();
        debugOutput(text);
        return ::testing::internal::GetCapturedStderr();
    }

    EnvironmentOverride environment;
    TemporaryFolder folder;
};

TEST_F(DebugOutputTest, AppendsToTheLogFileAsWritten) {
    std::string log = folder.file("debug.log");
    environment.set("STUDIO_DEBUG_LOG", log);
    environment.set("STUDIO_DEBUG", "1");
    // STUDIO_DEBUG is on here, yet stderr stays empty because the log file takes the text.
    EXPECT_EQ(stderrOf("first line\n"), "");
    debugOutput("partial ");
    debugOutput("second\n");
    // Null adds nothing, and the expected content shows the pieces joined without prefixes or
    // added newlines.
    debugOutput(nullptr);
    EXPECT_EQ(readWholeFile(log), "first line\npartial second\n");
}

TEST_F(DebugOutputTest, GoesToStderrOnlyWhenEnabled) {
    EXPECT_EQ(stderrOf("dropped\n"), "");
    // The value matters, not just its presence: "0" acts like unset.
    environment.set("STUDIO_DEBUG", "0");
    EXPECT_EQ(stderrOf("dropped\n"), "");
    environment.set("STUDIO_DEBUG", "1");
    EXPECT_EQ(stderrOf("shown\n"), "shown\n");
}

TEST_F(DebugOutputTest, CaptureReceivesTextInsteadOfTheLog) {
    std::string log = folder.file("debug.log");
    environment.set("STUDIO_DEBUG_LOG", log);
    std::string captured;
    // The lambda captures nothing, so it converts to a plain function pointer; the string travels
    // through the context pointer.
    setDebugOutputCapture(
        [](const char *text, void *context) { *static_cast<std::string *>(context) += text; }, &captured);
    debugOutput("one\n");
    debugOutput("two\n");
    EXPECT_EQ(captured, "one\ntwo\n");
    EXPECT_FALSE(std::filesystem::exists(log));

    setDebugOutputCapture(nullptr, nullptr);
    debugOutput("three\n");
    EXPECT_EQ(captured, "one\ntwo\n");
    EXPECT_EQ(readWholeFile(log), "three\n");
}

TEST_F(DebugOutputTest, BreakWithoutDebuggerReturns) {
    // Without an attached tracer the trap must not be raised (it would end the test process).
    EXPECT_EXIT(
        {
            breakIntoDebugger();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
