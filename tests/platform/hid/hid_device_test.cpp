// HID devices: the virtual backend's list and report feed, and the input report length read
// from a report descriptor.
#include "platform/hid/hid_device.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using platform::HidReadResult;

// Each test has its own temporary folder and feed file, and steers the virtual backend through
// three environment variables. A report arrives when a line is appended to the feed, also while a
// device is open.
class VirtualHidTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The feed has to exist, even if empty, before a device is opened: opening fails when the
        // file is missing.
        feed = folder.writeText("feed.txt", "");
        setenv("STUDIO_HID", "virtual", 1);
        // The middle entry does not parse and is left out without using up a number, so the third
        // entry becomes virtual:1.
        setenv("STUDIO_HID_DEVICES", "069b:3008:6;not a device;1234:ABCD:8", 1);
        setenv("STUDIO_HID_FEED", feed.c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so without this later tests would still
        // see the virtual devices.
        unsetenv("STUDIO_HID");
        unsetenv("STUDIO_HID_DEVICES");
        unsetenv("STUDIO_HID_FEED");
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next read.
    void append(const std::string &lines) { std::ofstream(feed, std::ios::app) << lines; }
    std::vector<uint8_t> readOne(platform::HidDevice &device,
                                 HidReadResult expected = HidReadResult::report) {
        uint8_t buffer[8] = {};
        size_t length = 99;
        // The length counts only with a report; when another result is expected, the returned
        // vector is empty.
        EXPECT_EQ(device.read(buffer, sizeof buffer, length, 50), expected);
        return {buffer, buffer + (expected == HidReadResult::report ? length : 0)};
    }

    support::TemporaryFolder folder{"hid"};
    std::string feed;
};

TEST_F(VirtualHidTest, DevicesComeFromTheEnvironment) {
    auto devices = platform::listHidDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].path, "virtual:0");
    EXPECT_EQ(devices[0].vendorId, 0x069B);
    EXPECT_EQ(devices[0].productId, 0x3008);
    EXPECT_EQ(devices[0].inputReportLength, 6u);
    EXPECT_EQ(devices[1].path, "virtual:1");
    EXPECT_EQ(devices[1].productId, 0xABCD);
    EXPECT_EQ(devices[1].inputReportLength, 8u);

    // Only indexes 0 and 1 are listed, and the virtual backend refuses a real device path.
    EXPECT_EQ(platform::openHidDevice("virtual:2"), nullptr);
    EXPECT_EQ(platform::openHidDevice("/dev/hidraw0"), nullptr);
    setenv("STUDIO_HID_FEED", folder.path("missing.txt").c_str(), 1);
    EXPECT_EQ(platform::openHidDevice("virtual:0"), nullptr);
}

TEST_F(VirtualHidTest, EachFeedLineIsOneReportInOrderAndLaterLinesArriveLater) {
    // Spaces between bytes and the case of the digits do not matter, so lines one and four give
    // the same report. The comment, the empty line, the non-hex line and the one with a lone digit
    // give none, hence the timeout on the third read.
    append("00 04 00 0f 0b 1a\n# a comment\n\n0004000F0B1A\nzz 00\n0 04\n");
    auto device = platform::openHidDevice("virtual:0");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(readOne(*device), (std::vector<uint8_t>{0x00, 0x04, 0x00, 0x0F, 0x0B, 0x1A}));
    EXPECT_EQ(readOne(*device), (std::vector<uint8_t>{0x00, 0x04, 0x00, 0x0F, 0x0B, 0x1A}));
    readOne(*device, HidReadResult::timeout);

    append("01 02 03 04 05 06 07 08 09 0a\n00 04");
    // A report longer than the buffer is cut; a line without its end is not complete yet.
    EXPECT_EQ(readOne(*device), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    readOne(*device, HidReadResult::timeout);
    // This completes the pending "00 04" to one report of six bytes; the two bytes cut from the
    // earlier line do not turn up in it.
    append(" 00 00 00 00\n");
    EXPECT_EQ(readOne(*device), (std::vector<uint8_t>{0, 4, 0, 0, 0, 0}));
}

TEST_F(VirtualHidTest, FlushDropsWhatArrivedAndAGoneFeedIsAnUnpluggedDevice) {
    append("00 04 00 01 02 03\n00 04 00 01 02 04\n");
    auto device = platform::openHidDevice("virtual:0");
    ASSERT_NE(device, nullptr);
    // Opening starts at the beginning of the feed, so both lines are waiting here and flush has to
    // skip them.
    device->flush();
    readOne(*device, HidReadResult::timeout);
    append("00 04 00 01 02 05\n");
    EXPECT_EQ(readOne(*device).back(), 0x05);

    std::filesystem::remove(feed);
    readOne(*device, HidReadResult::failed);
}

TEST(HidReportDescriptor, InputReportLengthCountsTheReportNumber) {
    // Report size 8, count 5, one input: five bytes and the report number.
    const uint8_t plain[] = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x05, 0x81, 0x00, 0xC0};
    // Report 1 with 2 bytes in, report 2 with 3 bytes in (as 24 one-bit fields) and an output.
    const uint8_t numbered[] = {0x85, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x85, 0x02,
                                0x75, 0x01, 0x95, 0x18, 0x81, 0x02, 0x95, 0x40, 0x91, 0x02};
    // Push keeps the sizes of the first field; the second input uses them again after Pop.
    const uint8_t pushed[] = {0x75, 0x08, 0x95, 0x02, 0xA4, 0x95, 0x01, 0x81, 0x02, 0xB4, 0x81, 0x02};
    // 0x96 announces two data bytes but only one follows; the whole descriptor then counts as
    // length 0.
    const uint8_t truncated[] = {0x75, 0x08, 0x96, 0x05};
    const uint8_t popWithoutPush[] = {0x75, 0x08, 0x95, 0x01, 0xB4, 0x81, 0x00};
    // 0xFE starts a long item whose next byte gives its data size, 2. Skipping it leaves a
    // one-byte input, so the length is 1 + 1 = 2.
    const uint8_t longItem[] = {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x81, 0x00};
    const uint8_t outputOnly[] = {0x75, 0x08, 0x95, 0x04, 0x91, 0x02};
    struct Case {
        const char *name;
        const uint8_t *bytes;
        size_t size;
        size_t length;
        bool numbered;
    } cases[] = {
        {"plain", plain, sizeof plain, 6, false},
        {"numbered", numbered, sizeof numbered, 4, true},
        {"pushed", pushed, sizeof pushed, 4, false},
        {"truncated", truncated, sizeof truncated, 0, false},
        {"pop without push", popWithoutPush, sizeof popWithoutPush, 0, false},
        {"long item", longItem, sizeof longItem, 2, false},
        {"output only", outputOnly, sizeof outputOnly, 0, false},
        {"empty", nullptr, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so the call has to set it even for an
        // empty or broken descriptor.
        bool isNumbered = !c.numbered;
        EXPECT_EQ(platform::hidInputReportLength(c.bytes, c.size, isNumbered), c.length) << c.name;
        EXPECT_EQ(isNumbered, c.numbered) << c.name;
    }
}

} // namespace
