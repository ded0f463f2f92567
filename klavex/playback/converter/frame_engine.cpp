// The frame engine: one Pianocorder frame per call, from the song (or the encoder) through the
// delay rings to the piano, the MIDI output and the displays.
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/frame_adjust.h"
#include "klavex/playback/converter/pianocorder_converter.h"
#include "klavex/playback/converter/song_preferences.h"

#include "klavex/display/console/superscan_console.h"
#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "runtime/hostapi.h"

#include <cstring>

namespace {
// The tape signal's rate moves toward a new rate by this much per frame, so the piano's decoder
// can follow.
constexpr int32_t TAPE_RATE_STEP = 18;
constexpr uint8_t SOFT_PEDAL_MASK = 0x80;
} // namespace

void PianocorderConverter::recomputeSamplesPerFrame() {
    pianoOutput.samplesPerFrame =
        pianoOutput.sampleRate / (rates.currentRate / 128.0 / pianoOutput.speedDivisor);
    pianoOutput.sampleCarry = 0;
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

    currentRollView.with([&](RollViewLink &rollView) { rollView.feedFrame(frame, timing.seekHappened); });
    timing.seekHappened = false;

    rings.push(frame, frameMessages);

    PianocorderFrame out = PianocorderFrame::blank();
    if (!sync.pianoStarted && timing.msPerFrame * 0.5 + timing.elapsedMs > sync.displaySyncMs)
        sync.pianoStarted = true;
    if (sync.pianoStarted) {
        if (!sync.midiStarted && timing.elapsedMs >= sync.midiSyncMs + sync.displaySyncMs)
            sync.midiStarted = true;
        if (sync.midiStarted) {
            midi.sendList(rings.currentMidi());
            rings.nextMidi();
        }
        out = rings.popFrame();
    }
    timing.elapsedMs += timing.msPerFrame;

    if (midiOptions.liveInputEnabled)
        midi.mergeLiveInput(out);
    if (songKind == SongKind::frameSong)
        applyFrameSongVolume(out, song.pcFile->bassVolumeOffset, song.pcFile->trebleVolumeOffset,
                             volumeOffset);
    previewFrame(out);
    transposeKeys(out, transpose);
    display(out);
    if (sharedForceSoftPedal)
        out.bytes[0] |= SOFT_PEDAL_MASK;
    SuperscanConsole::instance.with(
        [&](SuperscanConsole &console) { console.feedByte(out.bytes[PianocorderFrame::DISPLAY_BYTE]); });
    return output(out);
}

void PianocorderConverter::followTranspose(int32_t transpose) {
    if (transpose == live.appliedTranspose)
        return;
    if (song.rememberPrefs)
        storeSongPreference(song.songName, TRANSPOSE_PREFERENCE_FIELD, transpose);
    live.appliedTranspose = transpose;
}

void PianocorderConverter::followVolume(int32_t volumeOffset) {
    if (volumeOffset == live.appliedVolumeOffset)
        return;
    live.appliedVolumeOffset = volumeOffset;
    midi.buildVelocityRemap(volumeOffset);
}

void PianocorderConverter::followTempo(int32_t tempo) {
    if (tempo == live.appliedTempo)
        return;
    if (song.rememberPrefs)
        storeSongPreference(song.songName, TEMPO_PREFERENCE_FIELD, tempo);
    const bool firstFrame = live.appliedTempo == 0;
    live.appliedTempo = tempo;
    if (songKind == SongKind::eventSong) {
        // An event song keeps its data rate; the reader's clock follows the tempo. Once playing, the
        // pump's rate is scaled rather than read back: the reader's rate already counts a tempo
        // change the pump has fetched but whose delta is still running.
        const int32_t previousPercent = song.songReader->getTempoPercent();
        song.songReader->setTempoPercent(tempo);
        if (displays.hasLyrics) {
            song.displayReader->setTempoPercent(tempo);
            lyrics.followTempo(*song.displayReader);
        }
        if (firstFrame)
            midi.clock.ticksPerBit = song.songReader->ticksPerSecond() / rates.baseRate;
        else
            midi.clock.ticksPerBit *= double(song.songReader->getTempoPercent()) / previousPercent;
        timing.msPerFrame = tempo * 10.0 / (rates.baseRate / 128.0);
        return;
    }
    rates.targetRate = static_cast<int32_t>(rates.baseRate * tempo * 0.01 + 0.5);
    rates.skipCarry = 0;
    if (rates.targetRate > FRAME_SONG_MAX_RATE) {
        rates.skipPeriod =
            static_cast<double>(FRAME_SONG_MAX_RATE) / (rates.targetRate - FRAME_SONG_MAX_RATE);
        rates.targetRate = FRAME_SONG_MAX_RATE;
    } else if (rates.targetRate < FRAME_SONG_MIN_RATE) {
        rates.skipPeriod =
            -static_cast<double>(FRAME_SONG_MIN_RATE) / (FRAME_SONG_MIN_RATE - rates.targetRate);
        rates.targetRate = FRAME_SONG_MIN_RATE;
    } else {
        rates.skipPeriod = 0;
    }
}

void PianocorderConverter::followRate() {
    if (rates.currentRate == rates.targetRate)
        return;
    if (pianoOutput.hardwareOutput) {
        rates.currentRate = rates.targetRate;
        pianocorderInterface.setDataRate(rates.currentRate);
    } else {
        int32_t difference = rates.targetRate - rates.currentRate;
        if (difference >= TAPE_RATE_STEP)
            rates.currentRate += TAPE_RATE_STEP;
        else if (difference <= -TAPE_RATE_STEP)
            rates.currentRate -= TAPE_RATE_STEP;
        else
            rates.currentRate = rates.targetRate;
    }
    ledComposer.setDataRate(rates.currentRate);
    // An event song's frames keep the length its tempo gave them (its reader's clock counts at
    // the base rate); only a frame song's follow the rate.
    if (songKind == SongKind::frameSong)
        timing.msPerFrame = 1000.0 / (rates.currentRate / 128.0);
    recomputeSamplesPerFrame();
}

int PianocorderConverter::takeFrame(PianocorderFrame &frame, int32_t volumeOffset) {
    if (timing.leadInFrames > 0) {
        timing.leadInFrames--;
        return 1;
    }
    if (songKind == SongKind::eventSong) {
        if (!timing.endOfEvents) {
            ledComposer.setProgress(song.songReader->progressPercent());
            ReaderResult result = midi.eventPump(frame, frameMessages);
            if (result == READER_OK)
                return 1;
            if (result == READER_DAMAGED) {
                platform::showMessageBox("This music file is damaged", "Playback problem",
                                         platform::MESSAGEBOX_ICONWARNING);
                return 0;
            }
            if (result == READER_END)
                timing.endOfEvents = true;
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
    if (rates.skipPeriod != 0) {
        rates.skipCarry += 1;
        if (rates.skipPeriod > 0 && rates.skipCarry >= rates.skipPeriod) {
            timing.pcFrameIndex++;
            rates.skipCarry -= rates.skipPeriod;
        } else if (rates.skipPeriod < 0 && rates.skipCarry >= -rates.skipPeriod) {
            if (timing.pcFrameIndex > 0)
                timing.pcFrameIndex--;
            rates.skipCarry += rates.skipPeriod;
        }
    }
    if (timing.pcFrameIndex >= song.pcFile->frameCount || timing.pcFrameIndex >= song.pcFile->framesLoaded)
        return false;
    ledComposer.setProgress(
        static_cast<int>(static_cast<uint64_t>(timing.pcFrameIndex) * 100 / song.pcFile->frameCount));
    frame = song.pcFile->frame(timing.pcFrameIndex);
    timing.pcFrameIndex++;
    if (song.pcFile->rollType == ROLL_AMI_NICKELODEON)
        midi.decodeExtras7(frame, frameMessages);
    else if (song.pcFile->rollType == ROLL_JAPANESE)
        midi.decodeExtras8(frame, frameMessages);
    if (midiOptions.pcMidiOut)
        midi.frameToMidi(frame, volumeOffset, frameMessages);
    return true;
}

// After the song's data: the encoder's last frames, then the blank end delay, then until the piano
// and the MIDI output have sent what the rings held, then as long as the Superscan console still
// has bytes to show.
int PianocorderConverter::tail(PianocorderFrame &frame) {
    if (timing.tailFrames > 0) {
        frame = songEncoder.emit();
        timing.tailFrames--;
        return 1;
    }
    if (!sync.draining) {
        // This call's frame is the last that may carry the song's data.
        sync.draining = true;
        sync.drainUntilWrites = rings.writeCount() + 1;
    }
    if (timing.endDelayFrames > 0) {
        timing.endDelayFrames--;
        return 1;
    }
    if (ringsStillDraining())
        return 1;
    return SuperscanConsole::instance.withOr(false,
                                             [](SuperscanConsole &console) { return console.isBusy(); })
               ? 1
               : 0;
}

// Each output reads its entries a fixed delay after they were written, so the song's last frame
// is sent within one ring's length; a delay beyond the ring has lost its older entries anyway.
bool PianocorderConverter::ringsStillDraining() {
    if (sync.drainFrames >= DelayRings::SIZE)
        return false;
    if (rings.frameReadCount() >= sync.drainUntilWrites && rings.midiReadCount() >= sync.drainUntilWrites)
        return false;
    sync.drainFrames++;
    return true;
}

void PianocorderConverter::display(PianocorderFrame &frame) {
    if (!displays.displayFeedEnabled)
        return;
    ledComposer.observeFrame(frame);
    if (displays.hasLyrics)
        // The display reader's clock, like the song reader's, moves one frame at the base rate per
        // call whatever the tempo: the lyrics count in that playing time, as the composer does.
        lyrics.step(*song.displayReader, ledComposer, 1000.0 / (rates.baseRate / 128.0));
    if (remoteInfoRequest.exchange(false))
        ledComposer.requestInfo();
    else if (remoteUserTextRequest.exchange(false))
        ledComposer.requestUserText();
    frame.bytes[PianocorderFrame::DISPLAY_BYTE] = ledComposer.nextDisplayByte();
}

int PianocorderConverter::output(const PianocorderFrame &frame) {
    int16_t *block = audioBlock.get();
    if (pianoOutput.hardwareOutput) {
        if (!pianocorderInterface.writeFrame(frame)) {
            platform::showMessageBox("Error sending data to ZT-3", "Pianocorder interface error",
                                     platform::MESSAGEBOX_ICONWARNING);
            return 0;
        }
        std::memset(block, 0, HARDWARE_BLOCK_SAMPLE_FRAMES * 2 * sizeof(int16_t));
        return HARDWARE_BLOCK_SAMPLE_FRAMES;
    }
    int n = static_cast<int>(pianoOutput.samplesPerFrame + pianoOutput.sampleCarry + 0.5);
    pianoOutput.sampleCarry = pianoOutput.samplesPerFrame + pianoOutput.sampleCarry - n;
    // The open keeps the rate within what fits the block; this only guards the buffer.
    if (n > pianoOutput.blockSampleFrames)
        n = pianoOutput.blockSampleFrames;
    // The block carries the host's volume: the tape signal's tables hold it, and what is mixed in
    // is scaled after the mix (all of it when the preview replaces the signal).
    const bool scaleWholeBlock = preview.synth.isOpen();
    if (midiOptions.pcMidiOut)
        std::memset(block, 0, static_cast<size_t>(n) * 2 * sizeof(int16_t));
    else
        tapeSignal.write(frame, block, n, sharedSwapChannels,
                         scaleWholeBlock ? TapeSignal::FULL_VOLUME : blockVolume);
    // The frame's MIDI messages went out above: the built-in synthesizer sounds them from the
    // start of this block, in the channel without the tape signal.
    const bool bandMixed = midi.midiDevices.mixSynth(block, n, sharedSwapChannels);
    preview.synth.mix(block, n, sharedSwapChannels);
    if (scaleWholeBlock)
        TapeSignal::scale(block, 2 * n, 1, blockVolume);
    else if (bandMixed)
        TapeSignal::scale(block + (sharedSwapChannels ? 1 : 0), n, 2, blockVolume);
    return n;
}
