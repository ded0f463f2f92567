// The frame engine: one Pianocorder frame per call, from the song (or the encoder) through the
// delay rings to the piano, the MIDI output and the displays.
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/frame_adjust.h"
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/display/console/superscan_console.h"
#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "runtime/hostapi.h"

#include <cstring>

namespace {
constexpr const char *TEMPO_FIELD = "TempoPercent";
constexpr const char *TRANSPOSE_FIELD = "TransposeOffset";
constexpr int32_t METADATA_INTEGER_TYPE = 2;
// The tape signal's rate moves toward a new rate by this much per frame, so the piano's decoder
// can follow.
constexpr int32_t TAPE_RATE_STEP = 18;
constexpr uint8_t SOFT_PEDAL_MASK = 0x80;

void storeSongPreference(const std::string &songName, const char *field, int32_t value) {
    if (api != nullptr)
        api->setMetaData(songName.c_str(), field, &value, 4, METADATA_INTEGER_TYPE);
}
} // namespace

void PianocorderConverter::recomputeSamplesPerFrame() {
    samplesPerFrame = sampleRate / (currentRate / 128.0 / speedDivisor);
    sampleCarry = 0;
}

int PianocorderConverter::runFrameEngine() {
    const int32_t tempo = liveTempoPercent;
    const int32_t transpose = liveTransposeOffset;
    const int32_t volumeOffset = liveVolumeOffset;

    followTranspose(transpose);
    followVolume(volumeOffset);
    followTempo(tempo);
    followRate();

    PianocorderFrame frame = PianocorderFrame::blank();
    frameMessages.clear();
    if (takeFrame(frame, volumeOffset) == 0) {
        frameMessages.clear();
        return 0;
    }

    if (RollViewLink *rollView = currentRollView.load())
        rollView->feedFrame(frame, seekHappened);
    seekHappened = false;

    rings.push(frame, frameMessages);

    PianocorderFrame out = PianocorderFrame::blank();
    if (!pianoStarted && msPerFrame * 0.5 + elapsedMs > displaySyncMs)
        pianoStarted = true;
    if (pianoStarted) {
        if (!midiStarted && elapsedMs >= midiSyncMs + displaySyncMs)
            midiStarted = true;
        if (midiStarted) {
            midi.sendList(rings.currentMidi());
            rings.nextMidi();
        }
        out = rings.popFrame();
    }
    elapsedMs += msPerFrame;

    if (liveInputEnabled)
        midi.mergeLiveInput(out);
    if (songKind == FRAME_SONG)
        applyFrameSongVolume(out, pcFile->bassVolumeOffset, pcFile->trebleVolumeOffset, volumeOffset);
    transposeKeys(out, transpose);
    display(out);
    if (sharedForceSoftPedal)
        out.bytes[0] |= SOFT_PEDAL_MASK;
    if (SuperscanConsole *console = SuperscanConsole::instance.load())
        console->feedByte(out.bytes[PianocorderFrame::DISPLAY_BYTE]);
    return output(out);
}

void PianocorderConverter::followTranspose(int32_t transpose) {
    if (transpose == appliedTranspose)
        return;
    if (rememberPrefs)
        storeSongPreference(songName, TRANSPOSE_FIELD, transpose);
    appliedTranspose = transpose;
}

void PianocorderConverter::followVolume(int32_t volumeOffset) {
    if (volumeOffset == appliedVolumeOffset)
        return;
    appliedVolumeOffset = volumeOffset;
    midi.buildVelocityRemap(volumeOffset);
}

void PianocorderConverter::followTempo(int32_t tempo) {
    if (tempo == appliedTempo)
        return;
    if (rememberPrefs)
        storeSongPreference(songName, TEMPO_FIELD, tempo);
    appliedTempo = tempo;
    if (songKind == EVENT_SONG) {
        // An event song keeps its data rate; the reader's clock follows the tempo.
        songReader->setTempoPercent(tempo);
        if (hasLyrics)
            displayReader->setTempoPercent(tempo);
        midi.clock.ticksPerBit = songReader->ticksPerSecond() / baseRate;
        msPerFrame = tempo * 10.0 / (baseRate / 128.0);
        return;
    }
    targetRate = static_cast<int32_t>(baseRate * tempo * 0.01 + 0.5);
    skipCarry = 0;
    if (targetRate > FRAME_SONG_MAX_RATE) {
        skipPeriod = static_cast<double>(FRAME_SONG_MAX_RATE) / (targetRate - FRAME_SONG_MAX_RATE);
        targetRate = FRAME_SONG_MAX_RATE;
    } else if (targetRate < FRAME_SONG_MIN_RATE) {
        skipPeriod = -static_cast<double>(FRAME_SONG_MIN_RATE) / (FRAME_SONG_MIN_RATE - targetRate);
        targetRate = FRAME_SONG_MIN_RATE;
    } else {
        skipPeriod = 0;
    }
}

void PianocorderConverter::followRate() {
    if (currentRate == targetRate)
        return;
    if (hardwareOutput) {
        currentRate = targetRate;
        pianocorderInterface.setDataRate(currentRate);
    } else {
        int32_t difference = targetRate - currentRate;
        if (difference >= TAPE_RATE_STEP)
            currentRate += TAPE_RATE_STEP;
        else if (difference <= -TAPE_RATE_STEP)
            currentRate -= TAPE_RATE_STEP;
        else
            currentRate = targetRate;
    }
    ledComposer.setDataRate(currentRate);
    msPerFrame = 1000.0 / (currentRate / 128.0);
    recomputeSamplesPerFrame();
}

int PianocorderConverter::takeFrame(PianocorderFrame &frame, int32_t volumeOffset) {
    if (leadInFrames > 0) {
        leadInFrames--;
        return 1;
    }
    if (songKind == EVENT_SONG) {
        if (!endOfEvents) {
            ledComposer.setProgress(songReader->progressPercent());
            ReaderResult result = midi.eventPump(frame, frameMessages);
            if (result == READER_OK)
                return 1;
            if (result == READER_DAMAGED) {
                platform::showMessageBox("This music file is damaged", "Playback problem",
                                         platform::MESSAGEBOX_ICONWARNING);
                return 0;
            }
            if (result == READER_END)
                endOfEvents = true;
            return tail(frame);
        }
        ledComposer.setProgress(100);
        ledComposer.stopSong();
        return tail(frame);
    }
    if (takeFrameSongFrame(frame, volumeOffset))
        return 1;
    ledComposer.setProgress(100);
    ledComposer.stopSong();
    return tail(frame);
}

bool PianocorderConverter::takeFrameSongFrame(PianocorderFrame &frame, int32_t volumeOffset) {
    if (skipPeriod != 0) {
        skipCarry += 1;
        if (skipPeriod > 0 && skipCarry >= skipPeriod) {
            pcFrameIndex++;
            skipCarry -= skipPeriod;
        } else if (skipPeriod < 0 && skipCarry >= -skipPeriod) {
            if (pcFrameIndex > 0)
                pcFrameIndex--;
            skipCarry += skipPeriod;
        }
    }
    if (pcFrameIndex >= pcFile->frameCount || pcFrameIndex >= pcFile->framesLoaded)
        return false;
    ledComposer.setProgress(static_cast<int>(static_cast<uint64_t>(pcFrameIndex) * 100 / pcFile->frameCount));
    frame = pcFile->frame(pcFrameIndex);
    pcFrameIndex++;
    if (pcFile->rollType == ROLL_AMI_NICKELODEON)
        midi.decodeExtras7(frame, frameMessages);
    else if (pcFile->rollType == ROLL_JAPANESE)
        midi.decodeExtras8(frame, frameMessages);
    if (pcMidiOut)
        midi.frameToMidi(frame, volumeOffset, frameMessages);
    return true;
}

// After the song's data: the encoder's last frames, then the blank end delay, then as long as the
// Superscan console still has bytes to show.
int PianocorderConverter::tail(PianocorderFrame &frame) {
    if (tailFrames > 0) {
        frame = songEncoder.emit();
        tailFrames--;
        return 1;
    }
    if (endDelayFrames > 0) {
        endDelayFrames--;
        return 1;
    }
    SuperscanConsole *console = SuperscanConsole::instance.load();
    if (console != nullptr && console->isBusy())
        return 1;
    return 0;
}

void PianocorderConverter::display(PianocorderFrame &frame) {
    if (!displayFeedEnabled)
        return;
    ledComposer.observeFrame(frame);
    if (hasLyrics)
        lyrics.step(*displayReader, ledComposer, msPerFrame);
    if (remoteInfoRequest.exchange(false))
        ledComposer.requestInfo();
    else if (remoteUserTextRequest.exchange(false))
        ledComposer.requestUserText();
    frame.bytes[PianocorderFrame::DISPLAY_BYTE] = ledComposer.nextDisplayByte();
}

int PianocorderConverter::output(const PianocorderFrame &frame) {
    int16_t *block = audioBlock.get();
    if (hardwareOutput) {
        if (!pianocorderInterface.writeFrame(frame)) {
            platform::showMessageBox("Error sending data to ZT-3", "Pianocorder interface error",
                                     platform::MESSAGEBOX_ICONWARNING);
            return 0;
        }
        std::memset(block, 0, HARDWARE_BLOCK_SAMPLE_FRAMES * 2 * sizeof(int16_t));
        return HARDWARE_BLOCK_SAMPLE_FRAMES;
    }
    int n = static_cast<int>(samplesPerFrame + sampleCarry + 0.5);
    sampleCarry = samplesPerFrame + sampleCarry - n;
    // The open keeps the rate within what fits the block; this only guards the buffer.
    if (n > blockSampleFrames)
        n = blockSampleFrames;
    if (pcMidiOut)
        std::memset(block, 0, static_cast<size_t>(n) * 2 * sizeof(int16_t));
    else
        tapeSignal.write(frame, block, n, sharedSwapChannels);
    return n;
}
