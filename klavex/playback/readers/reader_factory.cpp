// The reader factory and the playability test.
#include "klavex/playback/readers/reader_factory.h"

#include "klavex/playback/readers/eseq_reader.h"
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/pianocorder_file.h"

#include <new>

SongReader *openSongReader(const char *path, bool handleMidiFiles) {
    if (!path)
        return nullptr;
    if (handleMidiFiles) {
        auto *midi = new (std::nothrow) MidiFileReader;
        if (!midi)
            return nullptr;
        ReaderResult result = midi->open(path);
        if (result == READER_OK)
            return midi;
        delete midi;
        if (result != READER_WRONG_FORMAT)
            return nullptr;
    }
    auto *eseq = new (std::nothrow) EseqFileReader;
    if (!eseq)
        return nullptr;
    if (eseq->open(path) == READER_OK)
        return eseq;
    delete eseq;
    return nullptr;
}

bool isPlayableSongFile(const char *path, bool handleMidiFiles) {
    if (!path)
        return false;
    if (PianocorderFile *file = loadPianocorderFile(path)) {
        releasePianocorderFile(file);
        return true;
    }
    SongReader *reader = openSongReader(path, handleMidiFiles);
    bool playable = reader != nullptr;
    delete reader;
    return playable;
}
