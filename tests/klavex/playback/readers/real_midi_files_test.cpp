// The MIDI reader over real MIDI files from Debian packages, compared with an independent parser.
#include "klavex/playback/readers/midi_reader.h"
#include "tests/support/installed_songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using support::commandLines;
using support::installedMidiFiles;

// Plays each installed MIDI file to its end, then compares up to 16 of the smallest with the
// duration, note count and hex title that a Python script using mido prints. Each usable output
// line is split at tabs into a Reference keyed by path, and a new reader is opened for that path
// and measured against it. Without installed files the test skips at once; without mido it skips
// after the full playthrough.
std::vector<std::string> splitTabs(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    // After a final tab getline yields no further field. Without this an empty fifth field would
    // be lost, and the line would be dropped below for having four.
    if (!line.empty() && line.back() == '\t')
        fields.push_back("");
    return fields;
}

std::string hex(const char *text) {
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (const char *p = text; *p; ++p) {
        // Plain char may be signed; the cast keeps a byte such as 0xE9 at 233, so the shift gives
        // index 14 and not a negative one.
        unsigned char byte = static_cast<unsigned char>(*p);
        result.push_back(digits[byte >> 4]);
        result.push_back(digits[byte & 15]);
    }
    return result;
}

struct Reference {
    double durationMs;
    long notes;
    std::string titleHex; // "-" for none
};

TEST(RealMidiFilesTest, AgreeWithAnIndependentParser) {
    std::vector<std::string> files = installedMidiFiles();
    if (files.empty())
        GTEST_SKIP() << "no MIDI files from openttd-openmsx or pianobooster are installed";
    // Every file plays through; the reference parser is slow, so it checks the smallest ones.
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        MidiFileReader reader;
        ASSERT_EQ(reader.open(path.c_str()), READER_OK);
        EXPECT_GT(reader.durationMs(), 0u);
        SongEvent event;
        ReaderResult result;
        while ((result = reader.nextEvent(event)) == READER_OK) {
        }
        EXPECT_EQ(result, READER_END);
    }
    std::sort(files.begin(), files.end(), [](const std::string &a, const std::string &b) {
        return std::filesystem::file_size(a) < std::filesystem::file_size(b);
    });
    if (files.size() > 16)
        files.resize(16);
    if (!support::midoAvailable())
        GTEST_SKIP() << "/usr/bin/python3 with mido (python3-mido) is not available";

    std::string command = "/usr/bin/python3 '" READERS_MIDO_SCRIPT "'";
    for (const std::string &file : files)
        command += " '" + file + "'";
    std::map<std::string, Reference> references;
    for (const std::string &line : commandLines(command)) {
        std::vector<std::string> fields = splitTabs(line);
        if (fields.size() == 5 && fields[1] == "ok")
            references[fields[0]] = {std::stod(fields[2]), std::stol(fields[3]), fields[4]};
    }
    // An empty map would let the loop below pass without comparing anything.
    ASSERT_FALSE(references.empty()) << "the reference parser read none of " << files.size() << " files";

    for (const auto &[path, reference] : references) {
        SCOPED_TRACE(path);
        MidiFileReader reader;
        ASSERT_EQ(reader.open(path.c_str()), READER_OK);
        EXPECT_NEAR(reader.durationMs(), reference.durationMs, 2.0);
        EXPECT_EQ(reader.title() ? hex(reader.title()) : "-", reference.titleHex);

        long notes = 0;
        double elapsedMs = 0;
        SongEvent event;
        ReaderResult result;
        // Each delta runs at the rate in force before its event.
        double rate = reader.ticksPerSecond();
        while ((result = reader.nextEvent(event)) == READER_OK) {
            elapsedMs += event.deltaTicks * 1000.0 / rate;
            // Read again after the event, since a tempo change alters the rate for the deltas that
            // follow it: 96 ticks take 500 ms at 192 ticks a second but 250 ms at 384.
            rate = reader.ticksPerSecond();
            // A Note On with velocity 0 ends a note, so it is not counted. The length test comes
            // before the velocity test, so data[1] is read when the event has two data bytes.
            if (event.kind == SONG_EVENT_CHANNEL && (event.status & 0xF0) == 0x90 && event.length == 2 &&
                event.data[1] > 0)
                ++notes;
        }
        EXPECT_EQ(result, READER_END);
        EXPECT_EQ(notes, reference.notes);
        EXPECT_NEAR(elapsedMs, reference.durationMs, 2.0);
        EXPECT_EQ(reader.progressPercent(), 100);
    }
}

} // namespace
