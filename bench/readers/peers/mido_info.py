# Song information (length, track names) of MIDI files by mido, timed in one process after a
# warm-up: prints the microseconds per file of the fastest of ROUNDS passes over all files.
#   /usr/bin/python3 mido_info.py ROUNDS FILE...
import sys
import time

import mido

rounds = int(sys.argv[1])
files = sys.argv[2:]
checksum = 0.0


def one_pass():
    global checksum
    for name in files:
        song = mido.MidiFile(name)
        checksum += song.length + len(song.tracks)


one_pass()
fastest = float("inf")
for _ in range(rounds):
    start = time.perf_counter()
    one_pass()
    fastest = min(fastest, (time.perf_counter() - start) * 1e6)
print("%.3f %s" % (fastest / len(files), "ok" if checksum > 0 else "none"))
