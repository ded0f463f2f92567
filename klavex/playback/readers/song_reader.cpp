// Operations shared by all song readers: muting, seeking, the lyrics test and the duration scan.
#include "klavex/playback/readers/song_reader.h"

#include <cmath>
#include <cstring>
#include <limits>

SongReader::SongReader() : tempoPercent(100), currentTicksPerSecond(120.0), maxDeltaSeconds(86400) {
    std::memset(muted, 0, sizeof muted);
}

SongReader::~SongReader() = default;

void SongReader::muteChannel(int32_t channel) {
    if (channel >= 0 && channel < 16)
        muted[channel] = true;
}

void SongReader::unmuteChannel(int32_t channel) {
    if (channel >= 0 && channel < 16)
        muted[channel] = false;
}

uint32_t SongReader::maxDeltaFor(double ticksPerSecond) {
    double limit = std::round(ticksPerSecond) * 86400.0;
    if (!(limit >= 0.0))
        return 0;
    if (limit >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(limit);
}

// Time of one delivered event in milliseconds, measured at the rate in force after it was read.
static double eventMilliseconds(uint32_t deltaTicks, double ticksPerSecond) {
    if (deltaTicks == 0 || !(ticksPerSecond > 0.0))
        return 0.0;
    return double(deltaTicks) * 1000.0 / ticksPerSecond;
}

void SongReader::seekMs(uint32_t ms) {
    if (rewind() != READER_OK)
        return;
    double elapsedMs = 0.0;
    SongEvent event;
    while (nextEvent(event) == READER_OK) {
        elapsedMs += eventMilliseconds(event.deltaTicks, ticksPerSecond());
        if (elapsedMs >= double(ms))
            break;
    }
}

bool SongReader::hasLyrics() {
    bool found = false;
    if (rewind() == READER_OK) {
        SongEvent event;
        while (!found && nextEvent(event) == READER_OK) {
            if (event.kind != SONG_EVENT_META)
                continue;
            if (event.status == META_LYRIC)
                found = true;
            else if (event.status == META_TEXT && event.length > 0 && event.data[0] == '@')
                found = true;
        }
    }
    rewind();
    return found;
}
