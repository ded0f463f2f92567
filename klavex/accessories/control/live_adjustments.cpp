#include "klavex/accessories/control/live_adjustments.h"

#include "klavex/settings/settings.h"

#include <algorithm>
#include <atomic>

namespace {

// One read-modify-write, so that steps from two threads (the window's and the remote's, or the
// host's keys) are never lost.
int32_t stepClamped(std::atomic<int32_t> &value, int steps, int32_t min, int32_t max) {
    int32_t old = value.load();
    int32_t stepped = 0;
    do {
        stepped = static_cast<int32_t>(std::clamp<int64_t>(int64_t{old} + steps, min, max));
    } while (!value.compare_exchange_weak(old, stepped));
    return stepped;
}

} // namespace

int32_t stepLiveTempo(int steps, int32_t min, int32_t max) {
    return stepClamped(liveTempoPercent, steps, min, std::max(min, max));
}

int32_t stepLiveTranspose(int steps) {
    return stepClamped(liveTransposeOffset, steps, -LIVE_TRANSPOSE_LIMIT, LIVE_TRANSPOSE_LIMIT);
}

int32_t stepLiveVolume(int steps) {
    return stepClamped(liveVolumeOffset, steps, -LIVE_VOLUME_LIMIT, LIVE_VOLUME_LIMIT);
}

void resetLiveValues() {
    liveVolumeOffset = 0;
    liveTransposeOffset = 0;
    liveTempoPercent = LIVE_TEMPO_NORMAL;
}
