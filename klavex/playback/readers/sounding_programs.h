// Which programs each MIDI channel had in force when it sounded a note, found from the tracks
// walked one by one instead of from their merged stream.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>
#include <vector>

struct SoundingPrograms {
    // Bit p of channel c: a Note On of non-zero velocity on channel c while the data byte of its
    // last Program Change (as stored, 0..255) was p.
    std::bitset<256> programs[16];
    // The channels with such a note before any Program Change of theirs.
    uint16_t withoutProgram = 0;

    bool operator==(const SoundingPrograms &) const = default;
};

// Gathers the Program Changes and the Note Ons of the tracks, each track walked in its order and
// the tracks one after the other, and works out the programs as the merged stream (time order,
// ties to the lower track) would have them in force. The notes of a track between two of its own
// Program Changes on a channel form a run; only its first and last times are kept, so the programs
// known to be in force are those at the run's first and last notes. A run that other tracks change
// to a third program in between is left to the merged stream, as are songs with more runs or
// changes than the limits.
class SoundingProgramsFinder {
  public:
    // A channel number that noteOn takes and ignores, so that a walk can hand it every event.
    static constexpr uint8_t NO_CHANNEL = 16;

    // Ends the runs of the track walked before.
    void startTrack(uint32_t track) {
        for (uint8_t channel = 0; channel < 16; ++channel) {
            closeRun(channel);
            channels[channel] = Channel{};
        }
        currentTrack = track;
    }
    void programChange(uint64_t ticks, uint8_t channel, uint8_t program) {
        closeRun(channel);
        Channel &state = channels[channel];
        state.hasProgram = true;
        state.programTicks = ticks;
        state.program = program;
        if (changes.size() < MAX_ENTRIES)
            changes.push_back({ticks, currentTrack, channel, program});
        else
            overflow = true;
    }
    // A Note On of non-zero velocity on channel (0..15, or NO_CHANNEL).
    // Without a branch: the walk's times only grow, so the run's first note keeps the smallest.
    __attribute__((always_inline)) void noteOn(uint64_t ticks, uint32_t channel) {
        Channel &state = channels[channel];
        state.first = std::min(state.first, ticks);
        state.last = ticks;
    }
    // The programs, or false when the merged stream must decide them. Leaves the finder empty.
    bool finish(SoundingPrograms &sounding);

  private:
    // More runs or changes than this are left to the merged stream, which needs no memory for them.
    static constexpr size_t MAX_ENTRIES = 65536;

    struct Change {
        uint64_t ticks;
        uint32_t track;
        uint8_t channel;
        uint8_t program;
    };
    struct Run {
        uint64_t first; // time of the run's first and last note
        uint64_t last;
        uint64_t programTicks; // time of the track's own Program Change before the run
        uint32_t track;
        uint8_t channel;
        bool afterProgram; // the track changed the channel's program before the run
        uint8_t program;   // that change's program
    };
    // A channel's state within the track being walked.
    static constexpr uint64_t NOT_IN_RUN = std::numeric_limits<uint64_t>::max();
    struct Channel {
        // The times of the first and last note since the track's last change of the channel's
        // program; first is NOT_IN_RUN before such a note.
        uint64_t first = NOT_IN_RUN;
        uint64_t last = 0;
        bool hasProgram = false;
        uint8_t program = 0;
        uint64_t programTicks = 0;
    };

    void closeRun(uint8_t channel) {
        Channel &state = channels[channel];
        if (state.first == NOT_IN_RUN)
            return;
        if (runs.size() < MAX_ENTRIES)
            runs.push_back({state.first, state.last, state.programTicks, currentTrack, channel,
                            state.hasProgram, state.program});
        else
            overflow = true;
        state.first = NOT_IN_RUN;
    }

    std::vector<Change> changes;
    std::vector<Run> runs;
    // Channels 0..15 and, for NO_CHANNEL, a spare one that nothing reads.
    Channel channels[NO_CHANNEL + 1];
    uint32_t currentTrack = 0;
    bool overflow = false;
};
