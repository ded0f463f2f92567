// The piano preview: the frames that go to the piano, decoded to notes as for PCMIDIOut, played on
// a second built-in synthesizer in the block that carries them.
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "runtime/hostapi.h"

void PianocorderConverter::openPreview(int32_t midiMinimum, int32_t midiMaximum) {
    preview.synth.close();
    preview.decoder.reset();
    char modeText[16] = "";
    if (api != nullptr)
        api->readSettingText("SynthPreview", modeText, sizeof modeText, "");
    PreviewMode mode = PianoPreview::modeFrom(modeText);
    // The preview stands in for the tape signal, so it needs the tape-signal output and the
    // built-in synthesizer, whose font and rate it shares.
    if (mode == PreviewMode::off || pianoOutput.hardwareOutput || !midi.midiDevices.outputSynthesizes())
        return;
    const char *error = preview.synth.open(mode, SynthGain.getValueAsInt(), pianoOutput.sampleRate);
    if (error != nullptr) {
        platform::showMessageBox(error, "Error opening MIDI devices", platform::MESSAGEBOX_OK);
        return;
    }
    preview.decoder = std::make_unique<ConverterMidi>();
    preview.decoder->setVelocityRange(midiMinimum, midiMaximum);
    preview.decoder->midiTranspose = liveTransposeOffset;
    preview.decoder->midiReset(); // clears the note states; the decoder has no device of its own
}

// The frame has its volume offsets applied already; the decoder adds the transposition itself.
void PianocorderConverter::previewFrame(const PianocorderFrame &frame) {
    if (preview.decoder == nullptr)
        return;
    preview.decoder->frameToMidi(frame, 0, preview.messages);
    for (const MidiOutMessage &message : preview.messages)
        if (message.packed != 0)
            preview.synth.sendShort(message.packed);
    preview.messages.clear();
}
