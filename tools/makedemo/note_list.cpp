/*
 * Reads the text form of a song into a NoteList and turns that list into timed events for the file
 * writers. Parsing goes line by line and stops at the first error; the range checks made here are
 * what lets the writers store tempo, notes and velocities in single bytes or small fields without
 * checking again. Lines may come in any order, and a repeated title, tempo or meter replaces the
 * earlier one. timedNoteEvents then needs only the finished list and a tick resolution.
 */
#include "tools/makedemo/note_list.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr int MIN_TEMPO = 30;
constexpr int MAX_TEMPO = 284; // the highest tempo an ESEQ header can hold
constexpr size_t MAX_TITLE = 32;
// Start plus length is at most 200000 beats, or 96000000 ticks at 480 a beat, which still fits the
// 28 bits of a four-byte MIDI delta.
constexpr double MAX_BEAT = 100000.0;

// The whole word must be a number, so "1.5x" fails. errno is cleared first because strtod sets it
// only on an error, and isfinite turns away "inf" and "nan", which strtod accepts.
bool toNumber(const std::string &word, double &value) {
    if (word.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    return errno == 0 && end == word.c_str() + word.size() && std::isfinite(value);
}

// Accepts any spelling of a whole number, such as "60.0". The range is checked before the cast,
// and value is left alone on failure.
bool toInteger(const std::string &word, int low, int high, int &value) {
    double number = 0;
    if (!toNumber(word, number) || number != std::floor(number) || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

std::string trimmed(const std::string &text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

bool parseNoteList(const std::string &text, NoteList &list, std::string &error) {
    list = NoteList{};
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string &what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        lineNumber++;
        // The comment is cut off before anything else, so a title cannot contain '#'. Trimming
        // also removes the '\r' of Windows line ends.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "title") {
            // Taken from the line and not from the split words, so that spaces inside the title
            // survive.
            list.title = trimmed(line.substr(5));
            if (list.title.size() > MAX_TITLE)
                return fail("the title is longer than 32 characters");
            for (char c : list.title)
                if (c < 0x20 || c > 0x7E)
                    return fail("the title must be plain printable ASCII");
            continue;
        }
        std::vector<std::string> rest;
        for (std::string word; words >> word;)
            rest.push_back(word);
        if (first == "tempo" || first == "meter") {
            int value = 0;
            bool tempo = first == "tempo";
            if (rest.size() != 1 || !toInteger(rest[0], tempo ? MIN_TEMPO : 1, tempo ? MAX_TEMPO : 16, value))
                return fail(tempo ? "expected: tempo BPM (30..284)" : "expected: meter BEATS (1..16)");
            (tempo ? list.tempoBpm : list.beatsPerBar) = value;
            continue;
        }
        ListedNote note{};
        if (rest.size() != 3 || !toNumber(first, note.startBeat) || !toNumber(rest[0], note.lengthBeats))
            return fail("expected: start length note velocity");
        if (note.startBeat < 0 || note.startBeat > MAX_BEAT)
            return fail("the start beat must lie between 0 and 100000");
        if (note.lengthBeats <= 0 || note.lengthBeats > MAX_BEAT)
            return fail("the length must be more than 0 beats and at most 100000");
        if (!toInteger(rest[1], 0, 127, note.note))
            return fail("the note must be a MIDI note number 0..127");
        if (!toInteger(rest[2], 1, 127, note.velocity))
            return fail("the velocity must be 1..127");
        list.notes.push_back(note);
    }
    // 0 can only mean that no tempo was given, since the lowest accepted tempo is 30.
    if (list.tempoBpm == 0) {
        lineNumber = 0;
        error = "no tempo line";
        return false;
    }
    if (list.notes.empty()) {
        error = "no notes";
        return false;
    }
    return true;
}

std::vector<TimedNoteEvent> timedNoteEvents(const NoteList &list, int ticksPerBeat) {
    std::vector<TimedNoteEvent> events;
    events.reserve(list.notes.size() * 2);
    for (const ListedNote &note : list.notes) {
        long long start = std::llround(note.startBeat * ticksPerBeat);
        // The end is rounded from the sum, not from the length alone, so that notes which touch in
        // beats also touch in ticks. At 384 ticks, start 0.334 and length 0.334 end at tick 257,
        // just where a note at 0.668 starts; rounding the length by itself would give 256.
        long long end = std::llround((note.startBeat + note.lengthBeats) * ticksPerBeat);
        // With both events on one tick the sort below would put the release before the strike, and
        // the note would be left sounding.
        if (end <= start)
            end = start + 1; // a very short note still sounds
        events.push_back({start, true, note.note, note.velocity});
        events.push_back({end, false, note.note, 0});
    }
    // Stable, so the notes of a chord keep the order they have in the list.
    std::stable_sort(events.begin(), events.end(), [](const TimedNoteEvent &a, const TimedNoteEvent &b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return !a.on && b.on;
    });
    return events;
}
