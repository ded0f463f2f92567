/*
 * Tests the transmitter on its own: which ports open, which commands are refused and what reaches
 * the lines. The usual order is openPort, one or more commands, close, and then reading the line
 * log back with sentCommands. The later tests use device paths instead of the virtual port to see
 * how real devices are turned down.
 */
#include "klavex/accessories/x10/x10_transmitter.h"

#include "x10_line_log.h"
#include "x10_test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <numeric>

namespace {

using X10TransmitterTest = X10Fixture;

// The waits add up to 1360 ms: 200 for the reset, 80 for each run of 40 bits at 2 ms a bit, and
// 1000 between the two runs.
TEST_F(X10TransmitterTest, SendsResetThenHeaderWordAndFooterTwice) {
    X10Transmitter transmitter(timing());
    ASSERT_TRUE(transmitter.openPort(1));
    EXPECT_TRUE(transmitter.switchOn('C', 5));
    transmitter.close();

    std::vector<SentCommand> commands = sentCommands(lineLog);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].problem, "");
    EXPECT_EQ(commands[0].word, 0x4040);
    // Nothing is waited after the second transmission's last bit settles.
    EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0), 200 + 80 + 1000 + 80);
}

TEST_F(X10TransmitterTest, SwitchOffSetsTheCommandBit) {
    X10Transmitter transmitter(timing());
    ASSERT_TRUE(transmitter.openPort(3));
    EXPECT_TRUE(transmitter.switchOff('a', 12));
    transmitter.close();
    std::vector<SentCommand> commands = sentCommands(lineLog);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].problem, "");
    EXPECT_EQ(commands[0].word, 0x6438);
}

// Commands before opening, after closing or with a bad house or unit must leave no trace. The
// empty log also shows that opening and closing write no line change.
TEST_F(X10TransmitterTest, RefusedCommandsSendNothing) {
    X10Transmitter transmitter(timing());
    EXPECT_FALSE(transmitter.switchOn('A', 1)); // not open
    ASSERT_TRUE(transmitter.openPort(1));
    EXPECT_FALSE(transmitter.switchOn('Q', 1));
    EXPECT_FALSE(transmitter.switchOn('A', 0));
    EXPECT_FALSE(transmitter.switchOff('B', 17));
    transmitter.close();
    EXPECT_FALSE(transmitter.switchOn('A', 1));
    EXPECT_EQ(readWholeFile(lineLog), "");
    EXPECT_TRUE(waits.empty());
}

TEST_F(X10TransmitterTest, OpensOnlyPortsOneToTwenty) {
    X10Transmitter transmitter(timing());
    EXPECT_FALSE(transmitter.openPort(0));
    EXPECT_FALSE(transmitter.openPort(21));
    EXPECT_FALSE(transmitter.openPort(-1));
    EXPECT_FALSE(transmitter.isOpen());
    EXPECT_TRUE(transmitter.openPort(20));
    EXPECT_TRUE(transmitter.isOpen());
}

TEST_F(X10TransmitterTest, ATerminalWithoutModemLinesRefusesTheCommandAtOnce) {
    unsetenv("STUDIO_SERIAL");
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Port numbers count from 1 here, so 4 is COM4, whereas portNumber in the settings counts from
    // 0.
    setenv("STUDIO_SERIAL_COM4", ptsname(master), 1);
    X10Transmitter transmitter(timing());
    ASSERT_TRUE(transmitter.openPort(4)); // a terminal opens
    EXPECT_FALSE(transmitter.switchOn('C', 5));
    EXPECT_TRUE(transmitter.linesRefused());
    EXPECT_TRUE(waits.empty()); // no signalling time is spent
    // A command refused for its unit says nothing about the lines.
    EXPECT_FALSE(transmitter.switchOn('C', 17));
    // linesRefused describes the latest command only, so a refusal for another reason has to clear
    // it.
    EXPECT_FALSE(transmitter.linesRefused());
    transmitter.close();
    unsetenv("STUDIO_SERIAL_COM4");
    close(master);
}

TEST_F(X10TransmitterTest, RealPortsThatAreMissingOrNoTerminalDoNotOpen) {
    unsetenv("STUDIO_SERIAL");
    std::string plainFile = (folder / "not-a-port").string();
    // Opening the stream creates the empty file: this path exists but is no terminal, while the
    // COM2 path does not exist at all.
    std::ofstream(plainFile) << "";
    setenv("STUDIO_SERIAL_COM2", (folder / "missing").c_str(), 1);
    setenv("STUDIO_SERIAL_COM3", plainFile.c_str(), 1);
    X10Transmitter transmitter(timing());
    EXPECT_FALSE(transmitter.openPort(2));
    EXPECT_FALSE(transmitter.openPort(3));
    unsetenv("STUDIO_SERIAL_COM2");
    unsetenv("STUDIO_SERIAL_COM3");
}

} // namespace
