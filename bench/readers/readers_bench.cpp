// Reading song files end to end: open (with its duration scan) and every event pulled.
#include "klavex/playback/readers/eseq_reader.h"
#include "klavex/playback/readers/midi_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Splits the value into 7-bit groups, lowest first, then writes them back to front with the top
// bit set on all but the last byte. For 200 the groups are 0x48 and 0x01, so the bytes are 0x81
// 0x48. The do loop runs once even for 0, giving the single byte 0x00, and five groups hold all 32
// bits.
void putVlq(Bytes &out, uint32_t value) {
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count--)
        out.push_back(static_cast<uint8_t>(groups[count] | (count ? 0x80 : 0)));
}

// Writes the low `size` bytes, highest first: 480 in 2 bytes gives 0x01 0xE0. Higher bits are
// dropped, and size must be 1 to 4 so that the shift stays below 32.
void putBig(Bytes &out, uint32_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A type 1 file of `tracks` tracks, each a piano part of notes (running status), pedals, bends
// and the odd lyric, about `bytesPerTrack` long. With tempoChanges, the first track also changes
// the tempo now and then along the song.
Bytes largeMidiFile(int tracks, size_t bytesPerTrack, bool tempoChanges = false) {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    putBig(file, static_cast<uint32_t>(tracks), 2);
    putBig(file, 480, 2);
    // A fixed seed makes every run build the same bytes, so the figures of different runs compare.
    // The generator yields 15 bits, 0 to 32767.
    uint32_t seed = 12345;
    auto random = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int track = 0; track < tracks; ++track) {
        Bytes events;
        uint8_t channel = static_cast<uint8_t>(track & 15);
        events.insert(events.end(), {0x00, 0xFF, 0x03, 0x04, 'P', 'a', 'r', 't'});
        if (track == 0)
            events.insert(events.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        events.insert(events.end(), {0x00, static_cast<uint8_t>(0xC0 | channel), 0x00});
        while (events.size() < bytesPerTrack) {
            uint32_t choice = random() % 100;
            if (choice < 80) {
                uint8_t note = static_cast<uint8_t>(36 + random() % 60);
                putVlq(events, random() % 240);
                events.insert(events.end(), {static_cast<uint8_t>(0x90 | channel), note, 80});
                putVlq(events, 10 + random() % 200);
                // With no status byte the note-on status above still applies, and velocity 0
                // releases the note. The delta time before it is at least 10 ticks, so no note has
                // zero length.
                events.insert(events.end(), {note, 0}); // running status
            } else if (choice < 92) {
                putVlq(events, random() % 100);
                events.insert(events.end(), {static_cast<uint8_t>(0xB0 | channel), 64,
                                             static_cast<uint8_t>(random() & 1 ? 127 : 0)});
            } else if (choice < 98) {
                putVlq(events, random() % 20);
                events.insert(events.end(), {static_cast<uint8_t>(0xE0 | channel), 0,
                                             static_cast<uint8_t>(random() & 0x7F)});
            } else if (tempoChanges && track == 0 && choice == 98) {
                // Without tempo changes, or in a later track, 98 joins 99 in the lyric branch. The
                // random middle byte keeps the tempo between 0x070020 and 0x07FF20, or 458784 to
                // 524064 microseconds per quarter note.
                putVlq(events, 0);
                events.insert(events.end(),
                              {0xFF, 0x51, 0x03, 0x07, static_cast<uint8_t>(random() & 0xFF), 0x20});
            } else {
                putVlq(events, 0);
                events.insert(events.end(), {0xFF, 0x05, 0x03, 'l', 'a', ' '});
            }
        }
        events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        // The chunk length precedes the events, which is why they are gathered in a buffer of
        // their own first; it counts the end-of-track event too.
        putBig(file, static_cast<uint32_t>(events.size()), 4);
        file.insert(file.end(), events.begin(), events.end());
    }
    return file;
}

// The process id follows the extension, so runs at the same time write different files. The caller
// removes the file.
std::string writeTemporary(const Bytes &bytes, const char *name) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    path += std::to_string(getpid());
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// Each iteration times open, the pulling of events until the first result other than READER_OK,
// and close. Both totals cover all iterations, and the framework divides them by the time taken.
void readEndToEnd(benchmark::State &state, SongReader &reader, const std::string &path, size_t fileSize) {
    uint64_t events = 0;
    for (auto _ : state) {
        if (reader.open(path.c_str()) != READER_OK) {
            state.SkipWithError("the benchmark file does not open");
            break;
        }
        SongEvent event;
        while (reader.nextEvent(event) == READER_OK) {
            benchmark::DoNotOptimize(event.deltaTicks);
            ++events;
        }
        reader.close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize));
    state.counters["events"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

void BM_MidiFileEndToEnd(benchmark::State &state) {
    int tracks = static_cast<int>(state.range(0));
    // The 16 MiB are divided among the tracks, 1 MiB each for 16, so the file size stays about the
    // same and the runs differ in track count.
    Bytes file = largeMidiFile(tracks, 16u * 1024 * 1024 / tracks);
    std::string path = writeTemporary(file, "bench-large.mid");
    MidiFileReader reader;
    readEndToEnd(state, reader, path, file.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_MidiFileEndToEnd)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Tempo changes along the song: open's duration scan then walks the merged stream.
void BM_MidiFileWithTempoChangesEndToEnd(benchmark::State &state) {
    int tracks = static_cast<int>(state.range(0));
    Bytes file = largeMidiFile(tracks, 16u * 1024 * 1024 / tracks, true);
    std::string path = writeTemporary(file, "bench-tempo.mid");
    MidiFileReader reader;
    readEndToEnd(state, reader, path, file.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_MidiFileWithTempoChangesEndToEnd)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_EseqFileEndToEnd(benchmark::State &state) {
    Bytes events = {0xF1, 0x00};
    uint32_t seed = 99;
    while (events.size() < 16u * 1024 * 1024) {
        seed = seed * 1103515245u + 12345u;
        uint8_t note = static_cast<uint8_t>(36 + (seed >> 16) % 60);
        events.insert(events.end(), {0xF3, 0x20, 0x90, note, 80, 0xF3, 0x40, 0x80, note, 0});
    }
    events.push_back(0xF2);
    Bytes file(39, 0);
    const char tag[] = "COM-ESEQ";
    std::copy(tag, tag + 8, file.begin() + 7);
    // Taken after the closing 0xF2, so it counts every byte behind the 39-byte header. The loop
    // adds 10 bytes at a time to the first 2 and stops at 16777222; the closing byte makes
    // 16777223, or 0x01000007, stored lowest byte first as 07 00 00 01.
    uint32_t size = static_cast<uint32_t>(events.size());
    for (int i = 0; i < 4; ++i)
        file[31 + i] = static_cast<uint8_t>(size >> (8 * i));
    file[35] = 1;
    file.insert(file.end(), events.begin(), events.end());
    std::string path = writeTemporary(file, "bench-large.fil");
    EseqFileReader reader;
    readEndToEnd(state, reader, path, file.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_EseqFileEndToEnd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
