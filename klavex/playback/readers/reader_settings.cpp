// The reader factory as the component uses it: Standard MIDI files follow the HandleMIDIFiles setting.
#include "klavex/playback/readers/reader_factory.h"
#include "klavex/settings/settings.h"

std::unique_ptr<SongReader> openSongReader(const char *path) {
    return openSongReader(path, HandleMIDIFiles.getValueAsBool());
}

bool isPlayableSongFile(const char *path) {
    return isPlayableSongFile(path, HandleMIDIFiles.getValueAsBool());
}
