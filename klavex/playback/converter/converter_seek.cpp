// Seeking, carried out at the start of the call after the host asked for it.
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/playback/readers/channel_chase.h"
#include "klavex/settings/settings.h"

void PianocorderConverter::performSeek() {
    const int32_t position = pendingSeekMs;
    timing.songPositionMs = position;
    if (songKind == SongKind::eventSong) {
        // The reader counts time at 100 %; the live tempo applies again from the new position.
        song.songReader->setTempoPercent(100);
        // The sounds the channels had at the new position are played again before the song goes on.
        ChannelChase chase;
        song.songReader->seekMs(static_cast<uint32_t>(position), chase);
        song.songReader->setTempoPercent(liveTempoPercent);
        midi.chaseAfterSeek(chase);
        if (displays.hasLyrics) {
            song.displayReader->setTempoPercent(100);
            song.displayReader->seekMs(static_cast<uint32_t>(position));
            song.displayReader->setTempoPercent(liveTempoPercent);
            lyrics.restartAfterSeek(*song.displayReader);
            ledComposer.clearQueue();
        }
        midi.clock.clear();
        // The pump plays on at the tempo in force at the new position.
        midi.clock.ticksPerBit = song.songReader->ticksPerSecond() / rates.baseRate;
        songEncoder.reset();
    } else if (songKind == SongKind::frameSong) {
        timing.pcFrameIndex = static_cast<uint32_t>(rates.baseRate / 128.0 * position / 1000.0);
        if (timing.pcFrameIndex >= song.pcFile->frameCount)
            timing.pcFrameIndex = song.pcFile->frameCount > 0 ? song.pcFile->frameCount - 1 : 0;
    }
    liveEncoder.reset();
    pendingSeekMs = -1;
    timing.seekHappened = true;
    midi.midiDevices.resetDevices();
}
