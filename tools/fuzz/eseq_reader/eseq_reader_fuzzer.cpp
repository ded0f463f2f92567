// Fuzzes the ESEQ reader: open, play through, seek, lyrics test and replay.
#include "klavex/playback/readers/eseq_reader.h"
#include "tools/fuzz/midi_reader/fuzz_song_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = writeFuzzSongFile(data, size);
    if (!path)
        return 0;
    EseqFileReader reader;
    if (size > 0) {
        reader.muteChannel(data[0] & 15);
        reader.setTempoPercent(1 + data[0] * 4);
    }
    if (reader.open(path) != READER_OK)
        return 0;
    volatile uint32_t sink = 0;
    SongEvent event;
    // A malformed event answers damaged once and reading goes on, so read until the end.
    ReaderResult result;
    while ((result = reader.nextEvent(event)) != READER_END)
        if (result == READER_OK)
            sink = sink + touchEvent(event);
    sink = sink + reader.progressPercent() + reader.ticksPerBeat();
    for (const char *title = reader.title(); *title; ++title)
        sink = sink + static_cast<uint8_t>(*title);
    reader.seekMs(reader.durationMs() / 2);
    reader.hasLyrics();
    reader.setTempoPercent(1000);
    while ((result = reader.nextEvent(event)) != READER_END)
        if (result == READER_OK)
            sink = sink + touchEvent(event);
    return 0;
}
