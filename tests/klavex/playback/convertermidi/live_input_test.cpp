// Live MIDI input joined to the outgoing frame.
#include "tests/klavex/playback/convertermidi/converter_midi_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

TEST_F(ConverterMidiTest, LiveChannelOneInputIsMergedIntoTheFrame) {
    // Channel 1 note 60 and sustain; a channel-2 note that must not be heard.
    feed("90 3C 64\nB0 40 7F\n91 3E 64\n");
    openDevices(true);

    PianocorderFrame original = PianocorderFrame::blank();
    original.setTrebleVolume(7);
    original.bytes[9] = 0x81; // two upper keys of the song
    original.bytes[0] = 0x01; // a song bass code bit, replaced once live lower keys sound

    bool keyHeard = false, sustainHeard = false, wrongKeyHeard = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(keyHeard && sustainHeard) && std::chrono::steady_clock::now() < deadline) {
        PianocorderFrame frame = original;
        midi->mergeLiveInput(frame);
        const PianocorderFrame &live = liveEncoder.lastFrame();

        EXPECT_EQ(frame.bytes[8], original.bytes[8]); // no live upper keys: treble code kept
        EXPECT_EQ(frame.bytes[9], original.bytes[9] | live.bytes[9]);
        EXPECT_EQ(frame.bytes[0] & 0xC0, live.bytes[0] & 0xC0);
        bool liveLowerKeys = false;
        for (int i = 2; i <= 6; i++) {
            EXPECT_EQ(frame.bytes[i], live.bytes[i]);
            liveLowerKeys = liveLowerKeys || live.bytes[i] != 0;
        }
        EXPECT_EQ(frame.bytes[0] & 0x3F, liveLowerKeys ? live.bytes[0] & 0x3F : 0x01);

        keyHeard = keyHeard || frame.bit(PianocorderFrame::keyBit(60));
        wrongKeyHeard = wrongKeyHeard || frame.bit(PianocorderFrame::keyBit(62));
        sustainHeard = sustainHeard || frame.bit(PianocorderFrame::SUSTAIN_PEDAL_BIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(keyHeard);
    EXPECT_TRUE(sustainHeard);
    EXPECT_FALSE(wrongKeyHeard);
}
