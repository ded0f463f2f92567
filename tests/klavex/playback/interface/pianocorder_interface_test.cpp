/*
 * Drives a PianocorderInterface against a FIFO or a plain file in a temporary folder and checks
 * the bytes, results and error texts that come back. The environment variable
 * STUDIO_PIANOCORDER_DEVICE names the device to open, and STUDIO_PIANOCORDER_RATE_LOG names a file
 * in which the chosen data rate can be read back. The variables belong to the whole process, so
 * the fixture clears them around its tests. The last test needs no device: it checks the table
 * from error codes to messages directly.
 */
#include "klavex/playback/interface/pianocorder_interface.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class PianocorderInterfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "interface-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of
        // pattern.
        folder = mkdtemp(pattern.data());
        unsetenv("STUDIO_PIANOCORDER_RATE_LOG");
    }
    void TearDown() override {
        unsetenv("STUDIO_PIANOCORDER_DEVICE");
        unsetenv("STUDIO_PIANOCORDER_RATE_LOG");
        std::filesystem::remove_all(folder);
    }
    void useDevice(const std::filesystem::path &path) {
        // The final 1 replaces an earlier value, which lets one test switch devices halfway.
        setenv("STUDIO_PIANOCORDER_DEVICE", path.c_str(), 1);
    }

    std::filesystem::path folder;
};

TEST_F(PianocorderInterfaceTest, OpensSetsTheRateAndWritesFrames) {
    std::filesystem::path fifo = folder / "device";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    useDevice(fifo);
    setenv("STUDIO_PIANOCORDER_RATE_LOG", (folder / "rates").c_str(), 1);

    PianocorderInterface interface;
    EXPECT_FALSE(interface.isOpen());
    // No reader has the FIFO open yet, and the test runs on one thread, so an open that waited for
    // a reader would hang here.
    ASSERT_EQ(interface.openInterface(), nullptr);
    EXPECT_TRUE(interface.isOpen());
    EXPECT_TRUE(interface.setDataRate(4500));

    // The FIFO's buffer holds the frames until the test reads them.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PianocorderFrame frame = PianocorderFrame::blank();
    // Byte 1 marks the frame. With 16 bytes to a frame, the two marks arrive at offsets 1 and 17.
    frame.bytes[1] = 0x42;
    EXPECT_TRUE(interface.writeFrame(frame));
    frame.bytes[1] = 0x43;
    EXPECT_TRUE(interface.writeFrame(frame.bytes));
    // The reader is already open, so the bytes in the FIFO outlive the closing of the writer.
    interface.close();
    EXPECT_FALSE(interface.isOpen());

    // Larger than two frames, so that surplus bytes would show in the size check.
    char bytes[64];
    ssize_t count = read(reader, bytes, sizeof bytes);
    close(reader);
    std::string received(bytes, count > 0 ? static_cast<size_t>(count) : 0);
    ASSERT_EQ(received.size(), 32u);
    EXPECT_EQ(received[1], 0x42);
    EXPECT_EQ(received[17], 0x43);
    // The cast is needed where char is signed, since 0xFD would then compare as a negative number.
    // Offset 31 is the last byte of the second frame.
    EXPECT_EQ(static_cast<uint8_t>(received[31]), 0xFD);
    std::ifstream rates(folder / "rates");
    std::string line;
    std::getline(rates, line);
    EXPECT_EQ(line, "rate 4500");
}

TEST_F(PianocorderInterfaceTest, AClosedInterfaceRefusesEverything) {
    PianocorderInterface interface;
    PianocorderFrame frame = PianocorderFrame::blank();
    EXPECT_FALSE(interface.setDataRate(4500));
    EXPECT_FALSE(interface.writeFrame(frame));
    EXPECT_FALSE(interface.writeFrame(nullptr));
    interface.close();
    EXPECT_FALSE(interface.isOpen());
}

TEST_F(PianocorderInterfaceTest, FailedOpensExplainThemselves) {
    std::filesystem::path device = folder / "device";
    std::ofstream(device) << "";
    useDevice(device);

    PianocorderInterface first;
    // Stays open until the test ends, which is why the second open of the same path is refused.
    ASSERT_EQ(first.openInterface(), nullptr);
    PianocorderInterface second;
    EXPECT_STREQ(second.openInterface(), "Pianocorder interface already in use");
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(second.writeFrame(PianocorderFrame::blank()));

    useDevice(folder / "unplugged");
    EXPECT_STREQ(second.openInterface(), "Pianocorder interface not responding- disconnected or turned off?");
    EXPECT_FALSE(second.isOpen());

    unsetenv("STUDIO_PIANOCORDER_DEVICE");
    // Without the variable the path depends on the machine, so the message is checked just where
    // no device path is found.
    if (platform::pianocorderDevicePath().empty()) {
        EXPECT_STREQ(second.openInterface(), "Pianocorder interface device driver is not installed");
    }
}

// Several codes share a text, and codes without a text of their own, here 31, 0 and -1, give the
// unknown error.
TEST(PianocorderInterfaceMessages, OneForEachErrorCode) {
    const std::pair<int, const char *> cases[] = {
        {2, "Pianocorder interface not responding- disconnected or turned off?"},
        {21, "Pianocorder interface not responding- disconnected or turned off?"},
        {1167, "Pianocorder interface not responding- disconnected or turned off?"},
        {5, "Pianocorder interface could not acquire parallel port"},
        {8, "Not enough memory to open Pianocorder interface"},
        {55, "Pianocorder interface device driver is not installed"},
        {170, "Pianocorder interface already in use"},
        {1119, "Pianocorder interface could not connect to interrupt"},
        {31, "Unknown error while opening Pianocorder interface"},
        {0, "Unknown error while opening Pianocorder interface"},
        {-1, "Unknown error while opening Pianocorder interface"},
    };
    for (auto [code, message] : cases)
        EXPECT_STREQ(PianocorderInterface::openErrorMessage(code), message) << code;
}

} // namespace
