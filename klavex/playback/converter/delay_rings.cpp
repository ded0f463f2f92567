// Delay ring indexes and entries.
#include "klavex/playback/converter/delay_rings.h"

// Keeps each frame and its messages in fixed arrays that wrap round. Nothing here checks that a
// read stays behind the write, so callers push before they pop.
DelayRings::DelayRings() {
    for (PianocorderFrame &frame : frames)
        frame = PianocorderFrame::blank();
}

void DelayRings::reset() {
    write = frameRead = midiReadIndex = 0;
    writes = frameReads = midiReads = 0;
    for (MidiOutList &list : midi)
        list.clear();
}

void DelayRings::push(const PianocorderFrame &frame, MidiOutList &messages) {
    frames[write] = frame;
    MidiOutList &entry = midi[write];
    // Cleared before the swap so stale messages do not return to the caller.
    entry.clear();
    entry.swap(messages);
    write = after(write);
    writes++;
}

PianocorderFrame DelayRings::popFrame() {
    PianocorderFrame frame = frames[frameRead];
    frameRead = after(frameRead);
    frameReads++;
    return frame;
}
