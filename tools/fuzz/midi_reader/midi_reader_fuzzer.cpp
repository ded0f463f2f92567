// Fuzzes the Standard MIDI file reader: open, play through, seek, lyrics test and replay.
#include "klavex/playback/readers/midi_reader.h"
#include "klavex/playback/readers/reader_factory.h"
#include "tools/fuzz/midi_reader/fuzz_song_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = writeFuzzSongFile(data, size);
    if (!path)
        return 0;
    MidiFileReader reader;
    // The first byte picks a muted channel and a tempo percentage, as the player may set them.
    if (size > 0) {
        reader.muteChannel(data[0] & 15);
        reader.setTempoPercent(1 + data[0] * 4);
    }
    if (reader.open(path) != READER_OK)
        return 0;
    volatile uint32_t sink = 0;
    SongEvent event;
    while (reader.nextEvent(event) == READER_OK)
        sink = sink + touchEvent(event);
    sink = sink + reader.progressPercent();
    if (const char *title = reader.title())
        while (*title)
            sink = sink + static_cast<uint8_t>(*title++);
    reader.seekMs(reader.durationMs() / 2);
    reader.hasLyrics();
    reader.setTempoPercent(1000);
    while (reader.nextEvent(event) == READER_OK)
        sink = sink + touchEvent(event);
    reader.rewind();
    openSongReader(path, true).reset();
    return 0;
}
