// The programs in force at a MIDI song's notes as the open-time scan finds them, walking each track
// on its own, against the merged stream; and the piano's channels worked out from them.
#include "klavex/playback/convertermidi/piano_part.h"
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/sounding_programs.h"
#include "tests/klavex/playback/readers/merged_walk_check.h"

#include "tests/klavex/playback/readers/song_bytes.h"
#include "tests/support/installed_songs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the merged stream has in force at each note.
SoundingPrograms mergedSoundingPrograms(SongReader &reader) {
    SoundingPrograms sounding;
    uint16_t changed = 0;
    uint8_t current[16] = {};
    EXPECT_EQ(reader.rewind(), READER_OK);
    SongEvent event;
    while (reader.nextEvent(event) == READER_OK) {
        if (event.kind != SONG_EVENT_CHANNEL || event.status >= 0xF0)
            continue;
        const uint8_t channel = event.status & 0x0F;
        const uint16_t bit = static_cast<uint16_t>(1u << channel);
        if ((event.status & 0xF0) == 0xC0) {
            current[channel] = event.data[0];
            changed = static_cast<uint16_t>(changed | bit);
        } else if ((event.status & 0xF0) == 0x90 && event.data[1] > 0) {
            if (changed & bit)
                sounding.programs[channel].set(current[channel]);
            else
                sounding.withoutProgram = static_cast<uint16_t>(sounding.withoutProgram | bit);
        }
    }
    reader.rewind();
    return sounding;
}

Bytes songOf(const std::vector<Bytes> &tracks) {
    Bytes file = midiHeader(1, static_cast<uint16_t>(tracks.size()), 96);
    for (const Bytes &events : tracks)
        file = file + midiTrack(events);
    return file;
}

class SoundingProgramsTest : public ::testing::Test {
  protected:
    // Opens the song and checks what the scan found against the merged stream, the piano's
    // channels included; returns whether the scan found the programs itself.
    bool scanAgrees(const Bytes &song) { return scanAgrees(folder.write("song.mid", song)); }
    bool scanAgrees(const std::string &path) {
        MidiFileReader reader;
        EXPECT_EQ(reader.open(path.c_str()), READER_OK);
        const SoundingPrograms *found = reader.soundingPrograms();
        if (found == nullptr)
            return false;
        const SoundingPrograms merged = mergedSoundingPrograms(reader);
        EXPECT_TRUE(*found == merged);
        for (uint16_t forced : {0x0000, 0x0001, 0x0006, 0xFFFF})
            EXPECT_EQ(pianoPlayedChannels(*found, forced), pianoPlayedChannels(reader, forced)) << forced;
        return true;
    }

    TempFolder folder;
};

TEST_F(SoundingProgramsTest, OrderAcrossTracksAndWithinOne) {
    const Bytes note = shortEvent(0, {0x90, 60, 100});
    struct Case {
        const char *name;
        std::vector<Bytes> tracks;
        bool found; // false: the scan leaves the song to the merged stream
    };
    const Case cases[] = {
        {"a setup track's changes before another track's notes at the same time",
         {shortEvent(0, {0xC0, 40}), note + shortEvent(50, {0x90, 62, 100})},
         true},
        {"a higher track's change at the time of the only note comes after it",
         {note, shortEvent(0, {0xC0, 40})},
         true},
        {"a higher track's change between two notes of a run",
         {note + shortEvent(50, {62, 100}), shortEvent(0, {0xC0, 40})},
         true},
        {"changes to the same program between notes of a run",
         {shortEvent(0, {0xC0, 40}) + note + shortEvent(50, {62, 100}),
          shortEvent(0, {0xC0, 40}) + shortEvent(10, {0xC0, 40})},
         true},
        {"a change to a third program between notes of a run",
         {note + shortEvent(50, {62, 100}), shortEvent(10, {0xC0, 40}) + shortEvent(10, {0xC0, 41})},
         false},
        {"a higher track's change after the last note",
         {note + shortEvent(50, {62, 100}), shortEvent(51, {0xC0, 40})},
         true},
        {"the track's own changes around notes at one time",
         {note + shortEvent(0, {0xC0, 40}) + note + shortEvent(0, {0xC0, 3}) + shortEvent(0, {0xC0, 41}) +
          note + shortEvent(0, {0xC0, 2})},
         true},
        {"several tracks changing one channel at one time, notes in each",
         {shortEvent(0, {0xC0, 1}) + note, shortEvent(0, {0xC0, 50}) + shortEvent(10, {0x90, 61, 9}),
          shortEvent(10, {0x90, 61, 9}) + shortEvent(0, {0xC0, 2})},
         true},
        {"a note of velocity 0 is no note",
         {shortEvent(0, {0x90, 60, 0}) + shortEvent(5, {0xC0, 40}) + note},
         true},
        // A track starts in the running status Note On of channel 1; a system message keeps it.
        {"running status at the start and across a system message",
         {shortEvent(0, {60, 100}) + shortEvent(0, {0xC3, 9}) + shortEvent(0, {0xF1, 1}) +
          shortEvent(0, {20}) + shortEvent(0, {0x93, 60, 1})},
         true},
        {"program bytes above 127 as stored",
         {shortEvent(0, {0xC5, 0x85}) + shortEvent(0, {0x95, 60, 1})},
         true},
        {"a note cut by its chunk is not delivered",
         {shortEvent(0, {0xC0, 9}) + Bytes{0x00, 0x90, 60}},
         true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(scanAgrees(songOf(test.tracks)), test.found);
    }
}

TEST_F(SoundingProgramsTest, RandomSongsAgreeWithTheMergedStream) {
    // Few channels, many ties and changes in several tracks, so runs and changes interleave.
    uint32_t seed = 11;
    auto random = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int found = 0;
    const int songs = 300;
    for (int song = 0; song < songs; ++song) {
        SCOPED_TRACE(song);
        std::vector<Bytes> tracks(1 + random(5));
        for (Bytes &events : tracks) {
            uint32_t channelUsed = random(3);
            for (uint32_t index = random(25); index > 0; --index) {
                uint32_t delta = random(2) == 0 ? 0 : random(200);
                uint8_t channel = static_cast<uint8_t>(random(4) == 0 ? random(3) : channelUsed);
                switch (random(8)) {
                case 0:
                    events = events + vlq(delta) +
                             Bytes{static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(random(12))};
                    break;
                case 1:
                    events = events + setTempo(delta, 400000 + random(3) * 100000);
                    break;
                case 2:
                    // Running status: another message of the status in force.
                    events = events + vlq(delta) + Bytes{61, static_cast<uint8_t>(random(3))};
                    break;
                default:
                    events = events + vlq(delta) +
                             Bytes{static_cast<uint8_t>(0x90 | channel), 60, static_cast<uint8_t>(random(4))};
                }
            }
            if (random(2) == 0)
                events = events + endOfTrack(random(100));
        }
        if (scanAgrees(songOf(tracks)))
            found++;
    }
    // Most songs are found by the scan itself; the rest were left to the merged stream.
    EXPECT_GT(found, songs / 2);
}

TEST_F(SoundingProgramsTest, EveryKindOfEventAgreesWithTheMergedStream) {
    // Channel messages of one and two data bytes with and without running status, system common
    // and real-time messages, system exclusive, names and tempo changes, deltas of one to four
    // bytes (a small value in four among them), and tracks that end in every way, so that the
    // walk meets each kind of event both well inside its chunk and near its end. The walk of each
    // track on its own must give the merged stream's programs, length and title. Channel 15 is
    // never used, so muting it makes a reader walk the merged stream without changing the song.
    uint32_t seed = 23;
    auto random = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    auto anyDelta = [&random]() -> Bytes {
        switch (random(6)) {
        case 0:
            return vlq(0);
        case 1:
            return vlq(128 + random(16256));
        case 2:
            return vlq(16384 + random(100000));
        case 3:
            return Bytes{0x80, 0x80, 0x80, static_cast<uint8_t>(random(128))};
        default:
            return vlq(random(128));
        }
    };
    const uint8_t channelKinds[] = {0x80, 0x90, 0x90, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    const Bytes systemMessages[] = {{0xF1, 0x10}, {0xF2, 0x01, 0x02}, {0xF3, 0x05}, {0xF6}, {0xF8}, {0xFE}};
    const uint32_t tempos[] = {250000, 500000, 600000, 1000000};
    int found = 0;
    const int songs = 300;
    for (int song = 0; song < songs; ++song) {
        SCOPED_TRACE(song);
        std::vector<Bytes> tracks(1 + random(4));
        for (Bytes &events : tracks) {
            uint32_t running = 0x90; // a track starts in the running status Note On of channel 1
            for (uint32_t index = random(40); index > 0; --index) {
                events = events + anyDelta();
                const uint32_t choice = random(12);
                if (choice < 7) {
                    const uint32_t status = channelKinds[random(std::size(channelKinds))] | random(3);
                    if (status != running || random(2) == 0)
                        events.push_back(static_cast<uint8_t>(status));
                    running = status;
                    events.push_back(static_cast<uint8_t>(random(128)));
                    if ((status & 0xE0) != 0xC0)
                        events.push_back(static_cast<uint8_t>(random(3))); // a velocity of 0 ends a note
                } else if (choice == 7) {
                    events = events + systemMessages[random(std::size(systemMessages))];
                } else if (choice == 8) {
                    events =
                        events + Bytes{static_cast<uint8_t>(random(2) == 0 ? 0xF0 : 0xF7), 0x02, 0x7E, 0xF7};
                } else if (choice == 9) {
                    const uint32_t tempo = tempos[random(std::size(tempos))];
                    events = events + Bytes{0xFF,
                                            0x51,
                                            0x03,
                                            static_cast<uint8_t>(tempo >> 16),
                                            static_cast<uint8_t>(tempo >> 8),
                                            static_cast<uint8_t>(tempo)};
                } else if (choice == 10) {
                    events = events + Bytes{0xFF, 0x03, 0x01, static_cast<uint8_t>('A' + random(26))};
                } else {
                    events.push_back(static_cast<uint8_t>(random(128))); // data of the running status
                    if ((running & 0xE0) != 0xC0)
                        events.push_back(static_cast<uint8_t>(random(3)));
                }
            }
            switch (random(4)) {
            case 0:
                events = events + endOfTrack(random(100));
                break;
            case 1:
                events = events + vlq(random(300)); // a dangling delta
                break;
            case 2:
                events = events + Bytes{0x00, 0x90, 60}; // a message cut by the chunk's end
                break;
            default:
                break;
            }
        }
        const std::string path = folder.write("song.mid", songOf(tracks));
        expectTheMergedWalkAgrees(path);
        if (HasFatalFailure())
            return;
        if (scanAgrees(path))
            found++;
    }
    EXPECT_GT(found, songs / 2);
}

TEST_F(SoundingProgramsTest, RealSongsAgreeWithTheMergedStream) {
    // Some of them change a channel's program in one track and play its notes in others.
    std::vector<std::string> files = support::installedMidiFiles();
    if (files.empty())
        GTEST_SKIP() << "no MIDI files from openttd-openmsx or pianobooster are installed";
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(scanAgrees(path));
    }
}

TEST_F(SoundingProgramsTest, LeftToTheMergedStreamWhenAChannelIsMutedAtOpen) {
    std::string path =
        folder.write("song.mid", songOf({shortEvent(0, {0xC0, 40}) + shortEvent(0, {0x90, 60, 1})}));
    MidiFileReader reader;
    reader.muteChannel(15);
    ASSERT_EQ(reader.open(path.c_str()), READER_OK);
    EXPECT_EQ(reader.soundingPrograms(), nullptr);
}

TEST(PianoPlayedChannelsTest, FromTheProgramsAtTheNotes) {
    SoundingPrograms sounding;
    sounding.withoutProgram = 0x0001; // channel 1: a note before any program
    sounding.programs[1].set(7);      // channel 2: the last piano program
    sounding.programs[2].set(8);      // channel 3: not a piano
    sounding.programs[3].set(8);      // channel 4: one piano note among others
    sounding.programs[3].set(0);
    sounding.programs[4].set(0x85); // channel 5: a stored byte above 127
    EXPECT_EQ(pianoPlayedChannels(sounding, 0), 0x000B);
    // Forced channels stand for the programs, but only channels with notes sound.
    EXPECT_EQ(pianoPlayedChannels(sounding, 0x0024), 0x0004);
    EXPECT_EQ(pianoPlayedChannels(SoundingPrograms{}, 0xFFFF), 0x0000);
}

} // namespace
