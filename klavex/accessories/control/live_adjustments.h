// The steps of the live tempo, transposition and volume offset: each moves its process-wide live
// value and clamps it into its range. The control window (its keys and the remote's), and the
// live adjustments service of the host's keys, all step through these, so the ranges live in one
// place (runtime/live_adjustment_codes.h).
#pragma once

#include "runtime/live_adjustment_codes.h"

#include <cstdint>

// Tempo + steps, clamped into min..max (a max below min counts as min). Answers the new tempo.
int32_t stepLiveTempo(int steps, int32_t min = LIVE_TEMPO_MIN, int32_t max = LIVE_TEMPO_MAX);
// Transposition + steps, clamped into -12..12. Answers the new transposition.
int32_t stepLiveTranspose(int steps);
// Volume offset + steps, clamped into -32..32. Answers the new offset.
int32_t stepLiveVolume(int steps);
// Tempo 100 %, transposition 0, volume offset 0.
void resetLiveValues();
