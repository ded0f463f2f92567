// A song written as a list of notes: the text form the demo songs are kept in.
//
//   title Minuet in G major      (optional; at most 32 characters)
//   tempo 116                    (quarter-note beats per minute, 30..284)
//   meter 3                      (optional; quarter-note beats per bar, default 4)
//   0    1    74  80             (start beat, length in beats, MIDI note, velocity)
//
// Beats are quarter notes and may have a fraction ("1.5"); '#' starts a comment.
#pragma once

#include <string>
#include <vector>

struct ListedNote {
    double startBeat;
    double lengthBeats;
    int note;     // 0..127
    int velocity; // 1..127
};

struct NoteList {
    std::string title;
    int tempoBpm = 0;
    int beatsPerBar = 4;
    std::vector<ListedNote> notes;
};

// Parses the text; on failure answers false with "line N: what is wrong" in error.
bool parseNoteList(const std::string &text, NoteList &list, std::string &error);

// One timed note event for the file writers: note-ons and note-offs in playing order.
struct TimedNoteEvent {
    long long tick;
    bool on;
    int note;
    int velocity; // 0 for a note-off
};

// The notes as events at the given number of ticks per beat, sorted by time; at the same time
// note-offs come first, so that a repeated note is released before it is struck again.
std::vector<TimedNoteEvent> timedNoteEvents(const NoteList &list, int ticksPerBeat);
