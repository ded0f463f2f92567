// A fake clock moved by the transmitter's waits, and a folder with the serial line log and the
// message-box log, for the X-10 tests.
#pragma once

#include "klavex/accessories/x10/x10_transmitter.h"
#include "platform/timer/clock.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// SetUp points the serial port and message boxes at files in a temporary folder through
// environment variables. These belong to the whole process, so TearDown removes them before
// another test can see them.
class X10Fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        lineLog = (folder / "lines.log").string();
        boxLog = (folder / "boxes.log").string();
        setenv("STUDIO_SERIAL", "virtual", 1);
        setenv("STUDIO_SERIAL_LOG", lineLog.c_str(), 1);
        setenv("STUDIO_MESSAGEBOX_LOG", boxLog.c_str(), 1);
        unsetenv("STUDIO_MESSAGEBOX_ANSWER");
    }
    void TearDown() override {
        unsetenv("STUDIO_SERIAL");
        unsetenv("STUDIO_SERIAL_LOG");
        unsetenv("STUDIO_MESSAGEBOX_LOG");
    }

    // Waits are recorded and move the fake clock, so no real time passes. The result refers to
    // this fixture and must not outlive it.
    X10Timing timing() {
        return {[this](int milliseconds) {
                    waits.push_back(milliseconds);
                    clock.advanceMilliseconds(milliseconds);
                },
                &clock};
    }

    static std::string readWholeFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    platform::FakeClock clock;
    std::vector<int> waits;
    // Must be declared before folder, which is initialised from it.
    support::TemporaryFolder temporary{"x10"};
    std::filesystem::path folder = temporary.folder();
    std::string lineLog;
    std::string boxLog;
};
