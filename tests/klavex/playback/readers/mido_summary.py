"""Prints, for each MIDI file named on the command line, what an independent parser finds in it.

One line per file: path, "ok" or "error", duration in ms (the parser's own song length),
number of note-on messages with a velocity above 0, and the title (the first track name while no
time has passed, up to a zero byte) in hex, or "-".
"""
import sys

import mido


def summary(path):
    song = mido.MidiFile(path)
    if song.type > 1:
        raise ValueError("type %d" % song.type)
    notes = 0
    title = None
    ticks = 0
    for message in mido.merge_tracks(song.tracks):
        ticks += message.time
        if message.type == "note_on" and message.velocity > 0:
            notes += 1
        if title is None and ticks == 0 and message.type == "track_name":
            title = message.name.encode("latin-1", "replace").split(b"\0")[0]
    return "%.3f\t%d\t%s" % (song.length * 1000.0, notes, title.hex() if title is not None else "-")


def main():
    for path in sys.argv[1:]:
        try:
            print("%s\tok\t%s" % (path, summary(path)))
        except Exception as error:  # a file this parser refuses is simply not compared
            print("%s\terror\t%s" % (path, str(error).replace("\t", " ").replace("\n", " ")))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
