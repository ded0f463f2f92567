// The song-preferences log "pc_tempos.txt": a line per song whose tempo or volume offset was
// changed while it played. The log is kept only when the user created the file.
#pragma once

inline constexpr const char *SONG_PREFS_LOG_NAME = "pc_tempos.txt";

// Appends "playstring|tempo|volumeOffset" to "pc_tempos.txt" in the current folder when that file
// exists; otherwise does nothing. Failures are ignored.
void logSongPrefs(const char *playstring, int tempo, int volumeOffset);
