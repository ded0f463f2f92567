// The frame and MIDI delay rings: the frame engine writes every frame it makes (and the MIDI
// messages made with it) at one write index; the piano and the MIDI output each read at their own
// index once they have started, so each output's delay is the number of frames written before it
// started reading. A delay of 100 frames or more overwrites entries not yet read (their messages
// are dropped); no index ever leaves the ring.
#pragma once

#include "klavex/playback/convertermidi/converter_midi.h"
#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstdint>

class DelayRings {
  public:
    static constexpr int SIZE = 100;

    DelayRings();

    // All indexes to 0; queued messages are dropped.
    void reset();

    // Stores frame and takes over the messages of messages (which is left empty, with the storage of
    // the entry it replaced) at the write index, then advances it.
    void push(const PianocorderFrame &frame, MidiOutList &messages);

    // The frame at the piano's read index; the index advances.
    PianocorderFrame popFrame();

    // The messages at the MIDI read index; nextMidi() advances it.
    MidiOutList &currentMidi() { return midi[midiReadIndex]; }
    void nextMidi() {
        midiReadIndex = after(midiReadIndex);
        midiReads++;
    }

    int writeIndex() const { return write; }
    int frameReadIndex() const { return frameRead; }
    int midiIndex() const { return midiReadIndex; }

    // Entries written, and read by each output, since the reset.
    uint64_t writeCount() const { return writes; }
    uint64_t frameReadCount() const { return frameReads; }
    uint64_t midiReadCount() const { return midiReads; }

  private:
    static int after(int index) { return index + 1 < SIZE ? index + 1 : 0; }

    PianocorderFrame frames[SIZE];
    MidiOutList midi[SIZE];
    int write = 0;
    int frameRead = 0;
    int midiReadIndex = 0;
    uint64_t writes = 0;
    uint64_t frameReads = 0;
    uint64_t midiReads = 0;
};
