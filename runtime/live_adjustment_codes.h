// The player component's live adjustments, as the host's keys at the terminal reach them: a
// service found by its type, whose messages step the live tempo, transposition and volume offset
// the way the control window's keys do, put them back, and read them. The ranges are the ones the
// component clamps to, and the ones the one-run options of the command line accept.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>

inline constexpr int32_t LIVE_ADJUSTMENTS_SERVICE_TYPE = fourcc("ladj");

// The ranges of the live values; the reset puts the tempo to LIVE_TEMPO_NORMAL and the others to 0.
inline constexpr int32_t LIVE_TEMPO_MIN = 10; // percent
inline constexpr int32_t LIVE_TEMPO_MAX = 200;
inline constexpr int32_t LIVE_TEMPO_NORMAL = 100;
inline constexpr int32_t LIVE_TRANSPOSE_LIMIT = 12; // half steps, either way
inline constexpr int32_t LIVE_VOLUME_LIMIT = 32;    // added to the volume codes, either way

// Messages of the live adjustments service.
namespace LiveAdjustmentCode {
enum : int {
    // (int32_t steps) -> int32_t: the value moved by steps (negative: down) and clamped into its
    // range, answering the value now in force. The tempo's range narrows to the song's while a
    // control window shows it.
    changeTempo = 100,
    changeTranspose = 110,
    changeVolume = 120,
    // () no result: tempo 100 %, transposition 0, volume offset 0.
    reset = 130,
    // () -> int32_t: the value in force.
    tempoPercent = 200,
    transposeOffset = 210,
    volumeOffset = 220,
};
} // namespace LiveAdjustmentCode
