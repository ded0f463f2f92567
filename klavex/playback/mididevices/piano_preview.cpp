/*
 * Sounds short messages on a synthesizer port of its own and renders them over the tape signal's
 * channel of a stereo block. open first closes whatever was open and keeps a port only if it could
 * get one. Holding that port is the on state that sendShort and mix test, so both may be called
 * while the preview is off and then do nothing.
 */
#include "klavex/playback/mididevices/piano_preview.h"

#include "platform/midi/builtin_synth.h"

#include <algorithm>
#include <cstring>

PreviewMode PianoPreview::modeFrom(const char *text) {
    if (text == nullptr)
        return PreviewMode::off;
    if (std::strcmp(text, "apart") == 0)
        return PreviewMode::apart;
    if (std::strcmp(text, "mixed") == 0)
        return PreviewMode::mixed;
    return PreviewMode::off;
}

const char *PianoPreview::open(PreviewMode wanted, int gainPercent, int sampleRate) {
    close();
    if (wanted == PreviewMode::off)
        return nullptr;
    errorText.clear();
    port = platform::openPreviewSynth(errorText);
    // The text may be errorText's own buffer, so it holds only until a later open changes it.
    if (port == nullptr)
        return errorText.empty() ? "The piano preview could not start" : errorText.c_str();
    mode = wanted;
    mixer.setup(gainPercent, sampleRate);
    sendShort(0xC0); // acoustic grand piano
    return nullptr;
}

void PianoPreview::close() {
    port.reset();
    mode = PreviewMode::off;
}

void PianoPreview::sendShort(uint32_t packed) {
    std::string ignored;
    if (port != nullptr)
        port->sendShort(packed, ignored);
}

void PianoPreview::mix(int16_t *block, int sampleFrames, bool swapChannels) {
    if (port == nullptr || sampleFrames <= 0)
        return;
    const int signalChannel = swapChannels ? 0 : 1;
    // The tape signal is overwritten before the mixer runs. With swapChannels false, block[1]
    // becomes 0, or a copy of block[0] in mixed mode, so that the limiter works on band and piano
    // together.
    for (int i = 0; i < sampleFrames; i++)
        block[2 * i + signalChannel] = mode == PreviewMode::mixed ? block[2 * i + 1 - signalChannel] : 0;
    // The mixer adds to the channel it is told is free of the tape signal: here the signal's own.
    mixer.mix(*port->audio(), block, sampleFrames, !swapChannels);
    if (mode == PreviewMode::mixed)
        for (int i = 0; i < sampleFrames; i++)
            block[2 * i + 1 - signalChannel] = block[2 * i + signalChannel];
}
