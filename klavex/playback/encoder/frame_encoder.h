// Turns MIDI note and pedal events into Pianocorder frames.
//
// Events land in the newest of a ring of 16 future frames ("slots"); a frame leaves from the
// oldest slot eight calls later. Each stroke is given a minimum length that depends on its volume
// and a release gap before it, so that the piano's solenoids always have time to move; each half
// of the keyboard gets one volume code, derived from its freshest strokes; keys and pedals held
// too long are released.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"

#include <cstdint>

class FrameEncoder {
  public:
    static constexpr int SLOT_COUNT = 16;
    static constexpr int POSITION_COUNT = 112; // frame bits 0..111
    static constexpr int SOFT_PEDAL = 0;
    static constexpr int SUSTAIN_PEDAL = 1;

    // Reset, with the velocity range of the default settings (35, 90).
    FrameEncoder();

    // All keys and pedals up, ring and tick back to their start.
    void reset();

    // Builds the velocity-to-volume-code table: velocities up to min give code 0, from max on 31.
    // When max <= min, the range 30..95 is used.
    void setRange(uint8_t min, uint8_t max);

    // The bit time 0..127 within the current frame of the events that follow; other values set 0.
    void setTick(int bitTime);

    // A note-on (velocity 0 is a release). Notes outside 25..104 are ignored.
    void noteEvent(int note, int velocity);

    // A pedal controller value: pedal 0 soft (down from 64), 1 sustain (down from 42).
    void pedalEvent(int pedal, int value);

    // Takes the next frame out of the ring and opens a new slot.
    PianocorderFrame emit();

    // Frames a stroke of volume code 0..31 lasts at least (a code outside is clamped).
    static int minimumHoldFrames(int volumeCode);

    // The frame the last emit() returned.
    const PianocorderFrame &lastFrame() const { return frameOut; }

  private:
    struct Position {
        int16_t state; // -1 up; a key's volume code 0..31 or 1 for a pedal when down
        int16_t count; // frames down in this slot, or the countdown of a stroke just written
    };
    using Slot = Position[POSITION_COUNT];

    static int after(int slot) { return (slot + 1) & (SLOT_COUNT - 1); }
    static int before(int slot) { return (slot + SLOT_COUNT - 1) & (SLOT_COUNT - 1); }
    static int back(int slot, int steps) { return (slot - steps) & (SLOT_COUNT - 1); }

    int leadOf(int position) const;
    void release(int position, int lead);
    void strike(int position, int code, int lead);
    void pressPedal(int pedal);
    void releasePedal(int pedal);
    int halfVolume(int firstPosition, int lastPosition) const;
    void ageCurrent();

    Slot slots[SLOT_COUNT];
    int head;
    int current;
    int16_t tick;
    bool pedalDown[2];
    uint8_t velocityToCode[128];
    PianocorderFrame frameOut;
};
