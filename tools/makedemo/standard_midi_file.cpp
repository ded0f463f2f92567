/*
 * Writes the song as a MIDI file of two tracks, the first with title, meter and tempo, the second
 * with the notes. Each track is first filled as a plain byte buffer, and putTrack then closes it
 * and puts the chunk header with its length in front. Numbers are stored high byte first.
 */
#include "tools/makedemo/song_writers.h"

namespace {

constexpr int TICKS_PER_BEAT = 480;

void put32(FileBytes &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Collects 7-bit groups from the low end and writes them from the high end, with the top bit set
// on all but the last: 480 becomes 83 60. Zero still gives one byte, which a delta needs.
void putVariableLength(FileBytes &out, uint64_t value) {
    uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4); // four groups hold the largest delta a file may have
    while (count > 1)
        out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void putMeta(FileBytes &track, uint8_t type, const FileBytes &payload) {
    track.push_back(0x00);
    track.push_back(0xFF);
    track.push_back(type);
    putVariableLength(track, payload.size());
    track.insert(track.end(), payload.begin(), payload.end());
}

// The track is taken by value, so the end mark goes into a copy; it must be added before the size
// is taken, because the length counts it.
void putTrack(FileBytes &out, FileBytes track) {
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00}); // End of Track
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put32(out, static_cast<uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
}

FileBytes textBytes(const std::string &text) {
    return FileBytes(text.begin(), text.end());
}

} // namespace

FileBytes standardMidiFile(const NoteList &list) {
    FileBytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, TICKS_PER_BEAT >> 8, TICKS_PER_BEAT & 0xFF};

    FileBytes tempoTrack;
    if (!list.title.empty())
        putMeta(tempoTrack, 0x03, textBytes(list.title));
    // The 2 is a power of two, so a meter of 3 reads as 3/4.
    putMeta(tempoTrack, 0x58, {static_cast<uint8_t>(list.beatsPerBar), 2, 24, 8});
    // Adding half the divisor rounds to nearest: 116 gives 517241. The slowest tempo, 30, gives
    // 2000000, which fits the three bytes. A tempo of 0 would divide by zero; parseNoteList
    // refuses such a list.
    uint32_t microsPerBeat = static_cast<uint32_t>((60000000 + list.tempoBpm / 2) / list.tempoBpm);
    putMeta(tempoTrack, 0x51,
            {static_cast<uint8_t>(microsPerBeat >> 16), static_cast<uint8_t>(microsPerBeat >> 8),
             static_cast<uint8_t>(microsPerBeat)});
    putTrack(out, tempoTrack);

    FileBytes pianoTrack;
    putMeta(pianoTrack, 0x03, textBytes("Piano"));
    pianoTrack.insert(pianoTrack.end(), {0x00, 0xC0, 0x00}); // acoustic grand piano
    long long now = 0;
    for (const TimedNoteEvent &event : timedNoteEvents(list, TICKS_PER_BEAT)) {
        // The events are sorted by tick, so the difference is never negative and the cast keeps
        // its value.
        putVariableLength(pianoTrack, static_cast<uint64_t>(event.tick - now));
        now = event.tick;
        pianoTrack.push_back(event.on ? 0x90 : 0x80);
        pianoTrack.push_back(static_cast<uint8_t>(event.note));
        pianoTrack.push_back(static_cast<uint8_t>(event.on ? event.velocity : 64));
    }
    putTrack(out, pianoTrack);
    return out;
}
