#include "tests/endtoend/band_song.h"

#include "tests/support/song_bytes.h"

#include <algorithm>
#include <fstream>

namespace bandsong {
namespace {

// 4000 ticks per quarter note at 1,000,000 microseconds per quarter: 4000 ticks a second, a
// quarter of a millisecond each, which a player's millisecond clock counts without rounding.
constexpr uint16_t DIVISION = 4000;
constexpr int TICKS_PER_SECOND = 4000;

struct Event {
    uint32_t tick;
    std::vector<uint8_t> bytes;
};

// A small deterministic generator, so every run writes the same song.
struct Sequence {
    uint32_t state = 12345;
    uint32_t next(uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % below;
    }
};

void note(std::vector<Event> &events, uint32_t tick, uint32_t length, int channel, int key, int velocity) {
    auto status = static_cast<uint8_t>(channel);
    events.push_back(
        {tick,
         {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
    events.push_back({tick + length, {static_cast<uint8_t>(0x80 | status), static_cast<uint8_t>(key), 0}});
}

} // namespace

std::vector<uint8_t> write(const Options &options) {
    std::vector<Event> events;
    events.push_back({0, {0xC1, 33}}); // fingered bass on channel 2
    events.push_back({0, {0xC2, 48}}); // strings on channel 3
    events.push_back({0, {0xC9, 0}});  // the standard drum kit on channel 10
    Sequence random;
    const uint32_t end = static_cast<uint32_t>(options.seconds * TICKS_PER_SECOND);
    // Every event on a beat of 9 frames (256 ms, 12288 samples at 48 kHz): a whole number of
    // milliseconds and of 64-sample synthesizer blocks, so a reference player sounds it at the
    // same sample as we do.
    const uint32_t beat = BEAT_MS * TICKS_PER_SECOND / 1000;
    for (uint32_t tick = 0; tick + 2 * beat < end;) {
        uint32_t step = beat * (1 + random.next(2));
        int bassKey = 33 + static_cast<int>(random.next(12));
        note(events, tick, step, 1, bassKey, options.dense ? 127 : 90 + static_cast<int>(random.next(30)));
        if (random.next(3) == 0 || options.dense)
            note(events, tick, 2 * step, 2, bassKey + 24 + static_cast<int>(random.next(5)),
                 options.dense ? 127 : 70);
        if (options.dense)
            for (int extra = 0; extra < 6; extra++)
                note(events, tick, step, 2, 48 + static_cast<int>(random.next(36)), 127);
        int drum = random.next(2) == 0 ? 36 : 38;
        note(events, tick, beat, 9, drum, options.dense ? 127 : 100);
        note(events, tick, step / 2, 0, 55 + static_cast<int>(random.next(24)), 80);
        tick += step;
    }
    if (!options.withPiano)
        events.erase(
            std::remove_if(events.begin(), events.end(),
                           [](const Event &e) { return (e.bytes[0] & 0x0F) == 0 && e.bytes[0] >= 0x80; }),
            events.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.tick < b.tick; });

    support::Bytes track = support::setTempo(0, 1000000);
    uint32_t last = 0;
    for (const Event &event : events) {
        support::Bytes delta = support::vlq(event.tick - last);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), event.bytes.begin(), event.bytes.end());
        last = event.tick;
    }
    support::Bytes ending = support::endOfTrack(end > last ? end - last : 0);
    track.insert(track.end(), ending.begin(), ending.end());
    return support::midiFile(0, DIVISION, {track});
}

bool save(const std::string &path, const Options &options) {
    std::vector<uint8_t> bytes = write(options);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace bandsong
