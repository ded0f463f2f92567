// Closing a song: the files, the interface, MIDI, and what the song leaves behind.
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/display/console/superscan_console.h"
#include "klavex/playback/songinfo/song_prefs_log.h"
#include "klavex/settings/settings.h"
#include "runtime/corehandle.h"

// Also runs after an open that failed half way and from the destructor, so the steps before the
// songOpen test must bear a song that was never fully opened.
void PianocorderConverter::close() {
    song.songReader.reset();
    song.displayReader.reset();
    // This is a plain pointer to the reader just freed above; left set, it would dangle.
    midi.song.songReader = nullptr;
    song.pcFile.reset();
    pianocorderInterface.close();
    midi.midiPan = ConverterMidi::CENTRE_PAN;
    midi.midiReset();
    midi.midiDevices.closeDevices();
    preview.synth.close();
    frameMessages.clear();
    rings.reset();
    if (song.songOpen) {
        CoreHandle core;
        // For the tape signal, opening set the host's volume from the setting Volume; storing the
        // present one carries a change made during the song to the next.
        if (!pianoOutput.hardwareOutput)
            Volume.setValueAsInt(core.getVolume());
        int32_t tempo = liveTempoPercent;
        int32_t volumeOffset = liveVolumeOffset;
        // Compared with the values processData noted after the open: 100 at the start and 110 now
        // is logged, an untouched song is not.
        if (tempo != live.tempoAtStart || volumeOffset != live.volumeOffsetAtStart) {
            const char *playstring = core.getCurrentPlaystring();
            logSongPrefs(playstring != nullptr ? playstring : "", tempo, volumeOffset);
        }
        currentRollView.with([](RollViewLink &rollView) { rollView.clearRoll(); });
        SuperscanConsole::instance.with([](SuperscanConsole &console) { console.reset(); });
    }
    song.songOpen = false;
    // noSong is what makes the next processData open a song again.
    songKind = SongKind::noSong;
}
