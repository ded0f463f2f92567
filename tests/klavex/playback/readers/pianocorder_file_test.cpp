// Loading Pianocorder song files and the frame layout.
#include "klavex/playback/readers/pianocorder_file.h"

#include "tests/klavex/playback/readers/song_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Builds Pianocorder files byte by byte, writes them to a temporary folder and checks what the
// loader returns: header fields, the count of whole frames, and null for input it refuses. The
// frame tests work on a single frame in memory and pin where pedals, keys and volume codes sit in
// its 16 bytes. A loaded file must go back through releasePianocorderFile, which LoadedFile does
// at the end of its scope, even when an ASSERT leaves the test early.
struct FileDeleter {
    void operator()(PianocorderFile *file) const { releasePianocorderFile(file); }
};
using LoadedFile = std::unique_ptr<PianocorderFile, FileDeleter>;

// With the default 11-byte tag this makes 32 bytes: 11 + 4 + 2 + 2 + 3 + 4 + 2 + 4. The tests rely
// on that length, since the frames start right behind it.
Bytes pianocorderHeader(uint32_t frameCount, uint16_t dataRate, uint8_t rollType, uint8_t treble,
                        uint8_t bass, const std::string &tag = "PIANOCORDER") {
    Bytes header = textBytes(tag) + bigEndian(frameCount, 4) + bigEndian(dataRate, 2) + Bytes{0x12, 0x34};
    header = header + Bytes{rollType, treble, bass} + Bytes(4, 'x') + Bytes{'y', 0} + Bytes(4, 'z');
    return header;
}

Bytes frameBytes(uint8_t fill) {
    Bytes frame(16, fill);
    frame[15] = 0xFD;
    return frame;
}

TEST(PianocorderFileTest, LoadsHeaderFieldsAndWholeFrames) {
    TempFolder folder;
    // Two whole frames and five bytes that do not make a third.
    Bytes file =
        pianocorderHeader(1000, 4500, 7, 0x1F, 0x7F) + frameBytes(0x11) + frameBytes(0x22) + Bytes(5, 0x33);
    std::string path = folder.write("song.pc", file);

    LoadedFile loaded(loadPianocorderFile(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->path, path.c_str());
    EXPECT_EQ(loaded->frameCount, 1000u);
    EXPECT_EQ(loaded->dataRate, 4500);
    EXPECT_EQ(loaded->rollType, 7);
    // Volume offsets are stored 32 too high: 0x1F gives 31 - 32 = -1 and 0x7F gives 127 - 32 = 95.
    EXPECT_EQ(loaded->trebleVolumeOffset, -1);
    EXPECT_EQ(loaded->bassVolumeOffset, 95);
    EXPECT_EQ(loaded->framesLoaded, 2u);
    // The 37 bytes are two frames of 16 and the 5 left over: the tail stays in the buffer although
    // framesLoaded does not count it.
    EXPECT_EQ(std::memcmp(loaded->frames, file.data() + 32, 37), 0);
    EXPECT_EQ(loaded->frame(1).bytes[0], 0x22);
    EXPECT_EQ(loaded->frame(1).bytes[15], 0xFD);
}

TEST(PianocorderFileTest, WholeFramesOnlyCount) {
    struct Case {
        size_t frameBytes;
        uint32_t framesLoaded;
    };
    // The expected count is the size divided by 16, rounded down: 47 gives 2 with 15 bytes over,
    // 48 gives 3.
    const Case cases[] = {{0, 0}, {8, 0}, {15, 0}, {16, 1}, {47, 2}, {48, 3}};
    TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frameBytes);
        // The declared count is larger than what is present: it stays as declared.
        std::string path =
            folder.write("song.pc", pianocorderHeader(50, 4500, 0, 0x20, 0x20) + Bytes(c.frameBytes, 0));
        LoadedFile loaded(loadPianocorderFile(path.c_str()));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->framesLoaded, c.framesLoaded);
        EXPECT_EQ(loaded->frameCount, 50u);
        EXPECT_EQ(loaded->trebleVolumeOffset, 0);
        EXPECT_EQ(loaded->bassVolumeOffset, 0);
    }
}

TEST(PianocorderFileTest, RefusesWhatIsNotAPianocorderFile) {
    TempFolder folder;
    // Valid as a whole, so cutting it to 31 bytes below tests just the missing last header byte.
    Bytes valid = pianocorderHeader(1, 4500, 0, 32, 32) + frameBytes(0);
    const std::string refused[] = {
        folder.write("lower.pc", pianocorderHeader(1, 4500, 0, 32, 32, "pianocorder") + frameBytes(0)),
        folder.write("short.pc", Bytes(valid.begin(), valid.begin() + 31)),
        folder.write("empty.pc", {}),
        folder.path("missing.pc"),
        folder.path(""), // a folder, not a file
    };
    for (const std::string &path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(loadPianocorderFile(path.c_str()), nullptr);
    }
    EXPECT_EQ(loadPianocorderFile(nullptr), nullptr);
    releasePianocorderFile(nullptr);
}

TEST(PianocorderFileTest, RollTypeNames) {
    EXPECT_STREQ(pianocorderRollTypeName(0), "unknown");
    EXPECT_STREQ(pianocorderRollTypeName(3), "Marantz MERP");
    EXPECT_STREQ(pianocorderRollTypeName(7), "AMI Nickelodeon");
    EXPECT_STREQ(pianocorderRollTypeName(9), "unknown");
    EXPECT_STREQ(pianocorderRollTypeName(200), "unknown");
}

TEST(PianocorderFrameTest, BlankFrameAndBitOrder) {
    PianocorderFrame frame = PianocorderFrame::blank();
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(frame.bytes[i], 0);
    EXPECT_EQ(frame.bytes[15], 0xFD);

    // Bit 0 is the highest bit of byte 0, so the pedals at bits 0 and 1 give 0x80 + 0x40 = 0xC0.
    frame.setBit(PianocorderFrame::SOFT_PEDAL_BIT, true);
    frame.setBit(PianocorderFrame::SUSTAIN_PEDAL_BIT, true);
    EXPECT_EQ(frame.bytes[0], 0xC0);
    frame.setBit(PianocorderFrame::SOFT_PEDAL_BIT, false);
    EXPECT_EQ(frame.bytes[0], 0x40);
    EXPECT_TRUE(frame.bit(1));
    EXPECT_FALSE(frame.bit(0));
}

TEST(PianocorderFrameTest, KeyBitsCoverNotes25To104) {
    struct Case {
        int note;
        int bit;
    };
    // The cases are the ends of two runs of 40 keys: notes 25 to 64 at bit note - 9, and 65 to 104
    // at note + 7. Notes outside give -1.
    const Case cases[] = {{24, -1}, {25, 16}, {64, 55}, {65, 72}, {104, 111}, {105, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(PianocorderFrame::keyBit(c.note), c.bit) << c.note;
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.setBit(PianocorderFrame::keyBit(64), true); // byte 6, lowest bit
    frame.setBit(PianocorderFrame::keyBit(65), true); // byte 9, highest bit
    EXPECT_EQ(frame.bytes[6], 0x01);
    EXPECT_EQ(frame.bytes[9], 0x80);
}

TEST(PianocorderFrameTest, VolumeCodesAreStoredBitReversed) {
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.setBassVolume(1); // value bit 0 in frame bit 3 = byte 0 bit 4
    EXPECT_EQ(frame.bytes[0], 0x10);
    // Setting a code replaces the old one: 0x01, not 0x11, shows that the bit of code 1 was
    // cleared.
    frame.setBassVolume(16); // value bit 4 in frame bit 7 = byte 0 bit 0
    EXPECT_EQ(frame.bytes[0], 0x01);
    frame.setTrebleVolume(3); // frame bits 67, 68 = byte 8 bits 4, 3
    EXPECT_EQ(frame.bytes[8], 0x18);
    frame.bytes[0] |= 0xE0; // pedals and bit 2 leave the code alone
    EXPECT_EQ(frame.bassVolume(), 16);
    EXPECT_EQ(frame.trebleVolume(), 3);
    // All five code bits, 0x1F, join the 0xE0 set above, which the setter must keep.
    frame.setBassVolume(31);
    EXPECT_EQ(frame.bytes[0], 0xFF);
}

} // namespace
