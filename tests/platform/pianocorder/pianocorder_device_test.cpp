#include "platform/pianocorder/pianocorder_device.h"

#include "tests/platform/core/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace {

using namespace platform;

class PianocorderDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.unset("STUDIO_PIANOCORDER_DEVICE");
        environment.unset("STUDIO_PIANOCORDER_RATE_LOG");
    }

    void useDevice(const std::string &path) { environment.set("STUDIO_PIANOCORDER_DEVICE", path); }

    // The bytes count up from first, so a shifted or lost byte shows, and the last one is 0xFD:
    // frame(0x10) is 10, 11 and so on to 1E, then FD.
    static std::array<uint8_t, 16> frame(uint8_t first) {
        std::array<uint8_t, 16> bytes{};
        for (int i = 0; i < 16; i++)
            bytes[i] = static_cast<uint8_t>(first + i);
        bytes[15] = 0xFD;
        return bytes;
    }

    EnvironmentOverride environment;
    TemporaryFolder folder;
};

TEST_F(PianocorderDeviceTest, AFileStandsInForTheDeviceAndRecordsTheRate) {
    std::string device = folder.file("device.bin");
    std::string rates = folder.file("rates.log");
    // The file has to exist before the open, since a path with nothing behind it gives
    // PIANOCORDER_NOT_FOUND.
    std::ofstream(device) << "";
    useDevice(device);
    environment.set("STUDIO_PIANOCORDER_RATE_LOG", rates);

    int error = -1;
    std::unique_ptr<PianocorderDevice> opened = openPianocorderDevice(error);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(error, PIANOCORDER_DEVICE_OK);
    EXPECT_TRUE(opened->setDataRate(4500));
    EXPECT_TRUE(opened->setDataRate(4375));
    EXPECT_TRUE(opened->writeFrame(frame(0x10).data()));
    EXPECT_TRUE(opened->writeFrame(frame(0x80).data()));
    // A null frame is refused and writes nothing: the file compared below holds just the two good
    // frames.
    EXPECT_FALSE(opened->writeFrame(nullptr));
    opened.reset();

    std::string expected;
    for (uint8_t first : {0x10, 0x80}) {
        auto bytes = frame(first);
        expected.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(readWholeFile(device), expected);
    EXPECT_EQ(readWholeFile(rates), "rate 4500\nrate 4375\n");
}

TEST_F(PianocorderDeviceTest, FramesReachAReaderThroughAFifo) {
    std::string fifo = folder.file("device.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    useDevice(fifo);
    int error = -1;
    // No reader exists yet. A plain write-only open of a FIFO would block here until one came, and
    // a non-blocking one would fail, yet this open has to succeed.
    std::unique_ptr<PianocorderDevice> opened = openPianocorderDevice(error);
    ASSERT_NE(opened, nullptr) << error;
    // No rate log: the request is skipped and answers true.
    EXPECT_TRUE(opened->setDataRate(5000));

    // The FIFO's buffer holds the frames until the test reads them.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (uint8_t first : {0x00, 0x20, 0x40})
        EXPECT_TRUE(opened->writeFrame(frame(first).data()));
    // The reading end is still open, so closing the writer does not discard the frames that wait
    // in the FIFO.
    opened.reset();
    char bytes[64];
    ssize_t count = read(reader, bytes, sizeof bytes);
    close(reader);
    std::string received(bytes, count > 0 ? static_cast<size_t>(count) : 0);
    // Three frames of 16 bytes make 48: byte 16 starts the second frame and byte 47 ends the
    // third.
    ASSERT_EQ(received.size(), 48u);
    EXPECT_EQ(static_cast<uint8_t>(received[16]), 0x20);
    EXPECT_EQ(static_cast<uint8_t>(received[47]), 0xFD);
}

TEST_F(PianocorderDeviceTest, ACharacterDeviceGetsTheRateByIoctl) {
    // /dev/null takes writes but knows no rate request.
    useDevice("/dev/null");
    int error = -1;
    std::unique_ptr<PianocorderDevice> opened = openPianocorderDevice(error);
    ASSERT_NE(opened, nullptr) << error;
    // The refused rate is reported to the caller but does not stop the frame after it from being
    // written.
    EXPECT_FALSE(opened->setDataRate(4500));
    EXPECT_TRUE(opened->writeFrame(frame(0).data()));
}

TEST_F(PianocorderDeviceTest, ASecondOpenFindsTheDeviceBusy) {
    std::string device = folder.file("device.bin");
    std::ofstream(device) << "";
    useDevice(device);
    int error = -1;
    std::unique_ptr<PianocorderDevice> first = openPianocorderDevice(error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(openPianocorderDevice(error), nullptr);
    EXPECT_EQ(error, PIANOCORDER_BUSY);
    first.reset();
    // Opening works again once the first handle is gone, so the claim on the device ends with the
    // object that holds it.
    EXPECT_NE(openPianocorderDevice(error), nullptr);
}

TEST_F(PianocorderDeviceTest, OpenFailuresGiveTheirCodes) {
    int error = -1;
    useDevice(folder.file("unplugged"));
    EXPECT_EQ(openPianocorderDevice(error), nullptr);
    EXPECT_EQ(error, PIANOCORDER_NOT_FOUND);

    // A folder exists but cannot be opened for writing, which gives the general code and not the
    // one for a missing path.
    useDevice(folder.path().string());
    EXPECT_EQ(openPianocorderDevice(error), nullptr);
    EXPECT_EQ(error, PIANOCORDER_GENERAL_FAILURE);

    // Root passes permission checks whatever the mode bits say, so a denied open can only be
    // provoked as another user.
    if (geteuid() != 0) {
        std::string locked = folder.file("locked");
        std::ofstream(locked) << "";
        chmod(locked.c_str(), 0);
        useDevice(locked);
        EXPECT_EQ(openPianocorderDevice(error), nullptr);
        EXPECT_EQ(error, PIANOCORDER_ACCESS_DENIED);
    }
}

TEST_F(PianocorderDeviceTest, WithoutAnyDeviceNodeTheDriverIsMissing) {
    if (!pianocorderDevicePath().empty())
        GTEST_SKIP() << "this machine has a Pianocorder device at " << pianocorderDevicePath();
    int error = -1;
    EXPECT_EQ(openPianocorderDevice(error), nullptr);
    EXPECT_EQ(error, PIANOCORDER_NO_DEVICE);
}

TEST(PianocorderDeviceContract, RateRequestCodeCarriesFourBytes) {
    // Linux packs direction, size, type and number into the code: 0x40042202 is write (1) in the
    // top two bits, size 4, type 0x22 and number 2.
    EXPECT_EQ(_IOC_DIR(PIANOCORDER_SET_DATA_RATE), static_cast<unsigned>(_IOC_WRITE));
    EXPECT_EQ(_IOC_SIZE(PIANOCORDER_SET_DATA_RATE), 4u);
    EXPECT_EQ(PIANOCORDER_SET_DATA_RATE, 0x40042202ul);
}

} // namespace
