// Seeking, carried out at the start of the call after the host asked for it.
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/settings/settings.h"

void PianocorderConverter::performSeek() {
    const int32_t position = pendingSeekMs;
    songPositionMs = position;
    if (songKind == EVENT_SONG) {
        // The reader counts time at 100 %; the live tempo applies again from the new position.
        songReader->setTempoPercent(100);
        songReader->seekMs(static_cast<uint32_t>(position));
        songReader->setTempoPercent(liveTempoPercent);
        if (hasLyrics) {
            displayReader->setTempoPercent(100);
            displayReader->seekMs(static_cast<uint32_t>(position));
            displayReader->setTempoPercent(liveTempoPercent);
            lyrics.restartAfterSeek(*displayReader);
            ledComposer.clearQueue();
        }
        midi.clock.clear();
        // The pump plays on at the tempo in force at the new position.
        midi.clock.ticksPerBit = songReader->ticksPerSecond() / baseRate;
        songEncoder.reset();
    } else if (songKind == FRAME_SONG) {
        pcFrameIndex = static_cast<uint32_t>(baseRate / 128.0 * position / 1000.0);
        if (pcFrameIndex >= pcFile->frameCount)
            pcFrameIndex = pcFile->frameCount > 0 ? pcFile->frameCount - 1 : 0;
    }
    liveEncoder.reset();
    pendingSeekMs = -1;
    seekHappened = true;
    midi.midiDevices.resetDevices();
}
