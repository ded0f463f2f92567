/*
 * Checks how a port number leads to a serial port: to a device path, which an environment variable
 * can replace, or to a virtual port that logs its RTS and DTR lines with the milliseconds since it
 * was opened. A fake clock makes the logged times exact, and a pseudo-terminal takes the place of
 * hardware. The fixture clears the variables first, so each test starts from the default mapping.
 */
#include "platform/serial/serial_port.h"

#include "tests/platform/core/test_support.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace {

using namespace platform;

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.unset("STUDIO_SERIAL");
        environment.unset("STUDIO_SERIAL_LOG");
        for (int n = 1; n <= 4; n++)
            environment.unset("STUDIO_SERIAL_COM" + std::to_string(n));
    }

    EnvironmentOverride environment;
    TemporaryFolder folder;
};

TEST_F(SerialPortTest, PortNumbersMapToDevices) {
    // Port numbers start at 1 and device names at 0, so port 20 is ttyS19. An override applies to
    // its own number only.
    EXPECT_EQ(serialPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(serialPortPath(20), "/dev/ttyS19");
    environment.set("STUDIO_SERIAL_COM4", "/dev/ttyUSB0");
    EXPECT_EQ(serialPortPath(4), "/dev/ttyUSB0");
    EXPECT_EQ(serialPortPath(3), "/dev/ttyS2");
}

TEST_F(SerialPortTest, VirtualPortLogsEveryLineOperationWithItsTime) {
    std::string log = folder.file("lines.log");
    environment.set("STUDIO_SERIAL", "virtual");
    environment.set("STUDIO_SERIAL_LOG", log);
    FakeClock clock(5'000'000);
    {
        std::unique_ptr<SerialPort> port = openSerialPort(2, clock);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(port->setRts(false));
        clock.advanceMilliseconds(100);
        EXPECT_TRUE(port->setDtr(false));
        EXPECT_TRUE(port->setDtr(true));
        // This makes 101.5 ms since the opening, logged as 101: the fraction is cut off, not
        // rounded.
        clock.advanceMicroseconds(1500);
        EXPECT_TRUE(port->setRts(true));
    }
    // A new opening counts from its own start.
    clock.advanceMilliseconds(7);
    {
        std::unique_ptr<SerialPort> port = openSerialPort(2, clock);
        ASSERT_NE(port, nullptr);
        clock.advanceMilliseconds(3);
        EXPECT_TRUE(port->setDtr(false));
    }
    // Both lines count as raised at opening, so the first record shows DTR=1 although only RTS was
    // set. The second opening adds to the log and does not empty it.
    EXPECT_EQ(readWholeFile(log), "0\tRTS=0 DTR=1\n"
                                  "100\tRTS=0 DTR=0\n"
                                  "100\tRTS=0 DTR=1\n"
                                  "101\tRTS=1 DTR=1\n"
                                  "3\tRTS=1 DTR=0\n");
}

TEST_F(SerialPortTest, VirtualPortWithAnUnwritableLogDoesNotOpen) {
    environment.set("STUDIO_SERIAL", "virtual");
    environment.set("STUDIO_SERIAL_LOG", folder.file("no/such/folder/lines.log"));
    EXPECT_EQ(openSerialPort(1), nullptr);
    EXPECT_EQ(openSerialPort(0), nullptr);
}

TEST_F(SerialPortTest, OnlyATerminalDeviceOpensAndOnlyOnce) {
    std::string plain = folder.file("plain");
    std::ofstream(plain) << "";
    environment.set("STUDIO_SERIAL_COM1", folder.file("missing"));
    environment.set("STUDIO_SERIAL_COM2", plain);
    // One path does not exist and the other is an ordinary file, which is no terminal; both are
    // refused.
    EXPECT_EQ(openSerialPort(1), nullptr);
    EXPECT_EQ(openSerialPort(2), nullptr);

    int controller = -1, terminal = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&controller, &terminal, name, nullptr, nullptr), 0);
    environment.set("STUDIO_SERIAL_COM3", name);
    std::unique_ptr<SerialPort> first = openSerialPort(3);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(openSerialPort(3), nullptr);
    first.reset();
    EXPECT_NE(openSerialPort(3), nullptr);
    close(terminal);
    close(controller);
}

} // namespace
