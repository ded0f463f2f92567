/*
 * Builds the whole ESEQ file in memory: a 39-byte header, an 80-byte information block, then one
 * section of events. The title is split first, because it is the one thing that can be refused,
 * and bytes is not touched until that has succeeded. The events are collected in a buffer of their
 * own, since the header has to state their length. Times come from timedNoteEvents as absolute
 * ticks and are written as the gaps between events.
 */
#include "tools/makedemo/song_writers.h"

#include <algorithm>

namespace {

constexpr int TICKS_PER_BEAT = 384; // 1536 a whole note, quarter-note beats
constexpr size_t HEADER_SIZE = 39;
constexpr size_t INFO_SIZE = 80;
constexpr size_t TITLE_OFFSET = 48;
constexpr size_t TITLE_HALF = 16;
constexpr size_t INFO_TEMPO_OFFSET = 12;

// The code is one byte: 30 gives 1 and 284 gives 255, so a tempo outside 30..284 would wrap. 120
// is written as 0, not as 91.
uint8_t tempoCode(int bpm) {
    return bpm == 120 ? 0 : static_cast<uint8_t>(bpm - 29);
}

void put32le(FileBytes &out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The title is shown as two 16-character halves; it is split at a space so that no word is cut.
bool titleHalves(const std::string &title, std::string &first, std::string &second) {
    if (title.size() <= TITLE_HALF) {
        first = title;
        second.clear();
        return true;
    }
    // Looks for the last space that leaves at most 16 characters before it; index 16 counts
    // because the space itself is dropped. "Minuet in G major" has 17 characters and splits at
    // index 11 into "Minuet in G" and "major".
    for (size_t space = std::min(title.size() - 1, TITLE_HALF); space > 0; space--) {
        if (title[space] != ' ')
            continue;
        first = title.substr(0, space);
        second = title.substr(space + 1);
        if (second.size() <= TITLE_HALF)
            return true;
        // An earlier space would only make the second half longer, so there is no point in
        // searching on.
        break;
    }
    return false;
}

// Writes a wait of 1..127 ticks as F3 and one byte, and a longer one as F4 and two 7-bit bytes,
// low one first: 384 becomes F4 00 03. A wait above 16383 is spread over several events, and a
// zero wait writes nothing.
void putDelta(FileBytes &events, long long delta) {
    while (delta > 0) {
        long long step = delta > 16383 ? 16383 : delta;
        if (step > 127)
            events.insert(events.end(),
                          {0xF4, static_cast<uint8_t>(step & 0x7F), static_cast<uint8_t>(step >> 7)});
        else
            events.insert(events.end(), {0xF3, static_cast<uint8_t>(step)});
        delta -= step;
    }
}

} // namespace

bool eseqFile(const NoteList &list, FileBytes &bytes, std::string &error) {
    std::string firstHalf, secondHalf;
    if (!titleHalves(list.title, firstHalf, secondHalf)) {
        error =
            "the title \"" + list.title + "\" cannot be split into two halves of 16 characters at a space";
        return false;
    }
    FileBytes info(INFO_SIZE, 0);
    info[INFO_TEMPO_OFFSET] = tempoCode(list.tempoBpm);
    firstHalf.resize(TITLE_HALF, ' ');
    secondHalf.resize(TITLE_HALF, ' ');
    std::string title = firstHalf + secondHalf;
    for (size_t i = 0; i < title.size(); i++)
        info[TITLE_OFFSET + i] = static_cast<uint8_t>(title[i]);

    FileBytes events = {0xF1, 0x00}; // section start
    if (list.beatsPerBar <= 0x7F)
        events.insert(events.end(), {0xF9, static_cast<uint8_t>(list.beatsPerBar), 2}); // n/4 time
    long long now = 0;
    for (const TimedNoteEvent &event : timedNoteEvents(list, TICKS_PER_BEAT)) {
        putDelta(events, event.tick - now);
        now = event.tick;
        events.insert(events.end(),
                      {static_cast<uint8_t>(event.on ? 0x90 : 0x80), static_cast<uint8_t>(event.note),
                       static_cast<uint8_t>(event.on ? event.velocity : 64)});
    }
    events.push_back(0xF2); // section end

    bytes.assign(HEADER_SIZE, 0);
    const char tag[] = "COM-ESEQ";
    for (int i = 0; i < 8; i++)
        bytes[7 + i] = static_cast<uint8_t>(tag[i]);
    // These sizes tell where the parts end: the block starts at byte 39 and the events at 39 + 80
    // = 119.
    put32le(bytes, 27, INFO_SIZE);
    put32le(bytes, 31, static_cast<uint32_t>(events.size()));
    bytes[35] = 1; // one section
    bytes[36] = tempoCode(list.tempoBpm);
    bytes.insert(bytes.end(), info.begin(), info.end());
    bytes.insert(bytes.end(), events.begin(), events.end());
    return true;
}
