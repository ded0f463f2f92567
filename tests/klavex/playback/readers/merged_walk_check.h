// Opens a song twice: plain, and with a channel muted, which makes the MIDI reader walk the merged
// stream instead of each track on its own. Both walks must find the same length and title.
#pragma once

#include "klavex/playback/readers/midi_reader.h"

#include <gtest/gtest.h>

#include <string>

inline void expectTheMergedWalkAgrees(const std::string &path) {
    MidiFileReader quick;
    MidiFileReader walked;
    walked.muteChannel(15); // songs checked this way never use channel 15
    ASSERT_EQ(quick.open(path.c_str()), READER_OK);
    ASSERT_EQ(walked.open(path.c_str()), READER_OK);
    EXPECT_EQ(quick.durationMs(), walked.durationMs());
    ASSERT_EQ(quick.title() != nullptr, walked.title() != nullptr);
    if (quick.title()) {
        EXPECT_STREQ(quick.title(), walked.title());
    }
}
