// The song-preferences log.
#include "klavex/playback/songinfo/song_prefs_log.h"

#include <cstdio>
#include <unistd.h>

void logSongPrefs(const char *playstring, int tempo, int volumeOffset) {
    // Opening with "a" would create a missing file, so this test is what keeps the log from
    // appearing unasked.
    if (access(SONG_PREFS_LOG_NAME, F_OK) != 0)
        return;
    FILE *log = std::fopen(SONG_PREFS_LOG_NAME, "a");
    if (log == nullptr)
        return;
    std::fprintf(log, "%s|%d|%d\n", playstring != nullptr ? playstring : "", tempo, volumeOffset);
    std::fclose(log);
}
