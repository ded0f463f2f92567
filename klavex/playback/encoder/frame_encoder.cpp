#include "klavex/playback/encoder/frame_encoder.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int16_t UP = -1;
constexpr int16_t PEDAL_DOWN = 1;

// Frames a stroke of each volume code must last: soft strokes need longer to sound.
constexpr int16_t minHoldFrames[32] = {4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2,
                                       2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1};

// Loudness of each volume code, 0 silent .. 1 loudest.
constexpr double volumeCodeCurve[32] = {
    0.0,        0.03363279, 0.07417138, 0.10763778, 0.16361682, 0.19656626, 0.23624604, 0.26919575,
    0.28368054, 0.31593755, 0.35493348, 0.38719969, 0.440953,   0.47269317, 0.51117214, 0.54257981,
    0.49225381, 0.523652,   0.56161414, 0.59267019, 0.64504784, 0.67611352, 0.71321684, 0.74376541,
    0.75740024, 0.7877827,  0.82453468, 0.85474154, 0.90505941, 0.93457385, 0.97065195, 1.0};

// Frames a pedal press is moved ahead of the keys (soft, sustain).
constexpr int pedalLead[2] = {18, 4};
constexpr int SUSTAIN_RELEASE_GAP = 4;
constexpr int SUSTAIN_DOWN_FROM = 42;
constexpr int SOFT_DOWN_FROM = 64;

// Longest holds before a key or pedal is forced up.
constexpr int KEY_LONGEST_HOLD = 1582;
constexpr int PEDAL_LONGEST_HOLD = 2637;
// A released key still inside its minimum stroke is given this count, so that the next ageing step
// takes it past the longest hold and it goes up right after the stroke.
constexpr int16_t RELEASE_AT_NEXT_AGEING = KEY_LONGEST_HOLD + 1;

constexpr int LOWER_FIRST = 16, LOWER_LAST = 55;
constexpr int UPPER_FIRST = 72, UPPER_LAST = 111;
// Keys of notes 64, 65 and 66, whose volume the split mode decides.
constexpr int SPLIT_KEYS[3] = {55, 72, 73};

// Position (frame bit) of a MIDI note, or -1.
int positionOf(int note) {
    if (note >= 25 && note <= 64)
        return note - 9;
    if (note >= 65 && note <= 104)
        return note + 7;
    return -1;
}

} // namespace

int FrameEncoder::minimumHoldFrames(int volumeCode) {
    return minHoldFrames[volumeCode < 0 ? 0 : volumeCode > 31 ? 31 : volumeCode];
}

FrameEncoder::FrameEncoder() {
    reset();
    setRange(35, 90);
}

void FrameEncoder::reset() {
    for (auto &slot : slots)
        for (auto &position : slot)
            position = {UP, 0};
    head = 0;
    current = 8;
    tick = 0;
    pedalDown[0] = pedalDown[1] = false;
    frameOut = PianocorderFrame::blank();
}

void FrameEncoder::setRange(uint8_t min, uint8_t max) {
    if (max <= min) {
        min = 30;
        max = 95;
    }
    for (int v = 0; v < 128; v++) {
        if (v <= min) {
            velocityToCode[v] = 0;
        } else if (v >= max) {
            velocityToCode[v] = 31;
        } else {
            double ratio = static_cast<double>(v - min) / static_cast<double>(max - min);
            double x = ratio * ratio;
            double best = 100.0;
            int code = 0;
            for (int j = 0; j < 32; j++) {
                double distance = std::abs(x - volumeCodeCurve[j]);
                if (distance < best) {
                    best = distance;
                    code = j;
                }
            }
            velocityToCode[v] = static_cast<uint8_t>(code);
        }
    }
}

void FrameEncoder::setTick(int bitTime) {
    tick = static_cast<int16_t>(bitTime >= 0 && bitTime < PianocorderFrame::BIT_COUNT ? bitTime : 0);
}

// An event late in the frame relative to its key's bit lands a frame later, an early one earlier.
int FrameEncoder::leadOf(int position) const {
    if (position - tick >= 64)
        return 2;
    if (tick - position >= 64)
        return 0;
    return 1;
}

void FrameEncoder::noteEvent(int note, int velocity) {
    if (note < 0 || note >= 128)
        return;
    int position = positionOf(note);
    if (position < 0)
        return;
    int lead = leadOf(position);
    if (velocity <= 0)
        release(position, lead);
    else
        strike(position, velocityToCode[velocity > 127 ? 127 : velocity], lead);
}

void FrameEncoder::release(int position, int lead) {
    for (int s = back(current, lead);; s = after(s)) {
        Position &p = slots[s][position];
        if (p.state >= 0 && p.count < minHoldFrames[p.state])
            p.count = RELEASE_AT_NEXT_AGEING; // the stroke keeps its minimum length
        else
            p = {UP, 0};
        if (s == current)
            break;
    }
}

void FrameEncoder::strike(int position, int code, int lead) {
    // Find the stroke's length first: while the release gap would fall on an earlier stroke of this
    // key that is still inside its minimum hold, start the new stroke a frame later, as long as the
    // lead allows; only then cut the earlier stroke.
    int length;
    bool cut = false;
    int cutCode = 0;
    for (;;) {
        length = minHoldFrames[code] + lead;
        bool later = false;
        for (int gap = 0; gap < 2 && !later; gap++) {
            const Position &p = slots[back(current, length + gap)][position];
            if (p.state < 0 || p.count >= minHoldFrames[p.state])
                continue;
            if (lead > 0) {
                lead--;
                later = true;
            } else if (minHoldFrames[p.state] > 1 && !cut) {
                cut = true;
                cutCode = p.state;
            }
        }
        if (!later)
            break;
    }

    for (int i = 0; i < length; i++)
        slots[back(current, i)][position] = {static_cast<int16_t>(code),
                                             static_cast<int16_t>(length - 1 - i)};
    slots[back(current, length)][position] = {UP, 1};
    slots[back(current, length + 1)][position] = {UP, 0};

    if (!cut)
        return;
    // The shortened earlier stroke moves to the next volume code with a shorter minimum stroke.
    int earlierEnd = back(current, length + 2);
    if (slots[earlierEnd][position].state < 0)
        return;
    int shorter = cutCode;
    while (shorter < 31 && minHoldFrames[shorter] == minHoldFrames[cutCode])
        shorter++;
    for (int s = earlierEnd; s != head && slots[s][position].state >= 0; s = before(s))
        slots[s][position].state = static_cast<int16_t>(shorter);
}

void FrameEncoder::pedalEvent(int pedal, int value) {
    if (pedal != SOFT_PEDAL && pedal != SUSTAIN_PEDAL)
        return;
    bool down = value >= (pedal == SUSTAIN_PEDAL ? SUSTAIN_DOWN_FROM : SOFT_DOWN_FROM);
    if (down == pedalDown[pedal])
        return;
    pedalDown[pedal] = down;
    if (down)
        pressPedal(pedal);
    else
        releasePedal(pedal);
}

void FrameEncoder::pressPedal(int pedal) {
    // The soft pedal's lead is longer than the ring, so its first writes wrap around and are
    // overwritten by the last ones.
    int s = current;
    for (int count = pedalLead[pedal] - 1; count >= 0; count--, s = before(s))
        slots[s][pedal] = {PEDAL_DOWN, static_cast<int16_t>(count)};
    if (pedal == SUSTAIN_PEDAL)
        for (int count = SUSTAIN_RELEASE_GAP - 1; count >= 0; count--, s = before(s))
            slots[s][pedal] = {UP, static_cast<int16_t>(count)};
}

void FrameEncoder::releasePedal(int pedal) {
    if (slots[current][pedal].count >= pedalLead[pedal]) {
        slots[current][pedal] = {UP, 0};
        return;
    }
    // A short press is taken back from every frame not yet sent.
    for (int s = current; s != head && slots[s][pedal].state >= 0; s = before(s))
        slots[s][pedal] = {UP, 0};
}

// The weighted mean volume code of the freshest strokes in the slot leaving now, or 1 when none.
int FrameEncoder::halfVolume(int firstPosition, int lastPosition) const {
    const Slot &slot = slots[head];
    int weights = 0;
    int weighted = 0;
    for (int p = firstPosition; p <= lastPosition; p++) {
        int code = slot[p].state;
        int count = slot[p].count;
        if (code < 0 || count >= (code <= 20 ? 4 : 3))
            continue;
        int weight = count < 2 ? 2 : 1;
        weights += weight;
        weighted += code * weight;
    }
    if (weights == 0)
        return 1;
    return (2 * weighted + weights) / (2 * weights); // rounds half up, like truncate(mean + 0.5)
}

PianocorderFrame FrameEncoder::emit() {
    const Slot &slot = slots[head];
    PianocorderFrame frame = PianocorderFrame::blank();
    frame.setBit(PianocorderFrame::SOFT_PEDAL_BIT, slot[SOFT_PEDAL].state >= 0);
    frame.setBit(PianocorderFrame::SUSTAIN_PEDAL_BIT, slot[SUSTAIN_PEDAL].state >= 0);
    for (int p = LOWER_FIRST; p <= LOWER_LAST; p++)
        if (slot[p].state >= 0)
            frame.setBit(p, true);
    for (int p = UPPER_FIRST; p <= UPPER_LAST; p++)
        if (slot[p].state >= 0)
            frame.setBit(p, true);

    int bass = halfVolume(LOWER_FIRST, LOWER_LAST);
    int treble = halfVolume(UPPER_FIRST, UPPER_LAST);
    frame.setBassVolume(bass);
    frame.setTrebleVolume(treble);

    // Which volume the keys around the split take: the mode that fits their fresh strokes best.
    int toBass[3], toTreble[3];
    for (int i = 0; i < 3; i++) {
        const Position &p = slot[SPLIT_KEYS[i]];
        bool fresh = p.state >= 0 && p.count < 4;
        toBass[i] = fresh ? std::abs(p.state - bass) : 0;
        toTreble[i] = fresh ? std::abs(p.state - treble) : 0;
    }
    int cost0 = toBass[0] + toTreble[1] + toTreble[2];
    int cost1 = toBass[0] + toBass[1] + toBass[2];
    int cost2 = toTreble[0] + toTreble[1] + toTreble[2];
    int mode;
    if (cost0 <= cost2)
        mode = cost0 <= cost1 ? 0 : 1;
    else
        mode = cost2 <= cost1 ? 2 : 1;
    frame.setBit(PianocorderFrame::SPLIT_MODE_FIRST_BIT, mode == 2);
    frame.setBit(PianocorderFrame::SPLIT_MODE_FIRST_BIT + 1, mode == 1);
    frameOut = frame;

    int opened = after(current);
    std::memcpy(slots[opened], slots[current], sizeof(Slot));
    current = opened;
    head = after(head);
    ageCurrent();
    return frame;
}

void FrameEncoder::ageCurrent() {
    Slot &slot = slots[current];
    for (int p = 0; p < POSITION_COUNT; p++) {
        Position &position = slot[p];
        if (position.state < 0)
            continue;
        position.count++;
        int longest = p < 2 ? PEDAL_LONGEST_HOLD : KEY_LONGEST_HOLD;
        if (position.count >= longest)
            position = {UP, 0};
    }
}
