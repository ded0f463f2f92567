// Operations shared by all song readers: muting, seeking, the lyrics test and the duration scan.
#include "klavex/playback/readers/song_reader.h"

#include "klavex/playback/readers/channel_chase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

SongReader::SongReader()
    : tempoPercent(100), currentTicksPerSecond(120.0), maxDeltaSeconds(86400), heldEvent{},
      heldRateBefore(0.0), heldTempoPercent(100), eventHeld(false) {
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

void SongReader::seekMs(uint32_t ms) {
    seekTo(ms, nullptr);
}

void SongReader::seekMs(uint32_t ms, ChannelChase &chase) {
    chase.clear();
    seekTo(ms, &chase);
}

void SongReader::seekTo(uint32_t ms, ChannelChase *chase) {
    if (rewind() != READER_OK)
        return;
    double elapsedMs = 0.0;
    SongEvent event;
    for (;;) {
        // A delta runs at the rate in force before its event.
        const double rate = ticksPerSecond();
        if (nextEvent(event) != READER_OK)
            return;
        double eventMs = event.deltaTicks > 0 && rate > 0.0 ? double(event.deltaTicks) * 1000.0 / rate : 0.0;
        // A small allowance keeps an event exactly at the target from being passed over by rounding.
        if (elapsedMs + eventMs >= double(ms) - 1e-9) {
            // The first event at or after the target waits for the ticks left from the target.
            double passedTicks = (double(ms) - elapsedMs) * rate / 1000.0;
            double leftTicks = std::round(double(event.deltaTicks) - passedTicks);
            event.deltaTicks =
                leftTicks <= 0.0 ? 0u : std::min(event.deltaTicks, static_cast<uint32_t>(leftTicks));
            heldEvent = event;
            heldRateBefore = rate;
            heldTempoPercent = tempoPercent;
            eventHeld = true;
            return;
        }
        elapsedMs += eventMs;
        if (chase != nullptr)
            chase->observe(event);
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
