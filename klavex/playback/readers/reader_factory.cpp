// The reader factory and the playability test.
#include "klavex/playback/readers/reader_factory.h"

#include "klavex/playback/readers/eseq_reader.h"
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/pianocorder_file.h"

#include <new>

std::unique_ptr<SongReader> openSongReader(const char *path, bool handleMidiFiles) {
    if (!path)
        return nullptr;
    if (handleMidiFiles) {
        std::unique_ptr<MidiFileReader> midi(new (std::nothrow) MidiFileReader);
        if (!midi)
            return nullptr;
        ReaderResult result = midi->open(path);
        if (result == READER_OK)
            return midi;
        // Only a wrong format falls through to the ESEQ reader; other failures, such as
        // READER_DAMAGED or READER_UNSUPPORTED for a type 2 MIDI file, end the search with null.
        if (result != READER_WRONG_FORMAT)
            return nullptr;
    }
    std::unique_ptr<EseqFileReader> eseq(new (std::nothrow) EseqFileReader);
    if (!eseq || eseq->open(path) != READER_OK)
        return nullptr;
    return eseq;
}

bool isPlayableSongFile(const char *path, bool handleMidiFiles) {
    if (!path)
        return false;
    // Tried first and whatever handleMidiFiles says: openSongReader has only the MIDI and ESEQ
    // readers, so it cannot vouch for a Pianocorder file.
    if (PianocorderFileHandle(loadPianocorderFile(path)))
        return true;
    return openSongReader(path, handleMidiFiles) != nullptr;
}
