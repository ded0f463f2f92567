#include "klavex/playback/convertermidi/converter_midi.h"

#include "klavex/playback/encoder/frame_encoder.h"

#include <algorithm>

void ConverterMidi::mergeLiveInput(PianocorderFrame &frame) {
    if (song.liveEncoder == nullptr)
        return;
    FrameEncoder &encoder = *song.liveEncoder;
    uint8_t status, data1, data2;
    // Only MIDI channel 1 is played live.
    while (midiDevices.popInput(status, data1, data2)) {
        if (status == 0x80)
            encoder.noteEvent(data1, 0);
        else if (status == 0x90)
            encoder.noteEvent(data1, velocityRemap[std::min<int>(data2, 127)]);
        else if (status == 0xB0 && data1 == 64)
            encoder.pedalEvent(FrameEncoder::SUSTAIN_PEDAL, data2);
        else if (status == 0xB0 && data1 == 67)
            encoder.pedalEvent(FrameEncoder::SOFT_PEDAL, data2);
    }

    PianocorderFrame live = encoder.emit();
    uint8_t *out = frame.bytes;
    const uint8_t *in = live.bytes;
    out[0] |= in[0] & 0xC0; // pedals
    // Each half of the keyboard takes the live volume code (low six bits of byte 0 or 8) when the
    // live frame has keys down in that half.
    bool lowerKeys = false;
    for (int i = 2; i <= 6; i++) {
        out[i] |= in[i];
        lowerKeys = lowerKeys || in[i] != 0;
    }
    if (lowerKeys)
        out[0] = static_cast<uint8_t>((out[0] & 0xC0) | (in[0] & 0x3F));
    bool upperKeys = false;
    for (int i = 9; i <= 13; i++) {
        out[i] |= in[i];
        upperKeys = upperKeys || in[i] != 0;
    }
    if (upperKeys)
        out[8] = static_cast<uint8_t>((out[8] & 0xC0) | (in[8] & 0x3F));
}
