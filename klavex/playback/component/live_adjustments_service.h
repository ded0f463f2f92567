// The live adjustments service: the host's keys at the terminal step the live tempo,
// transposition and volume offset through it as the control window's keys do, and read them back
// for the status line (messages in runtime/live_adjustment_codes.h). While a control window is
// open the steps go through it, so that its range and its display follow.
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/live_adjustment_codes.h"

class ServiceFactory;

class LiveAdjustmentsService final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    virtual ~LiveAdjustmentsService() = default;

    int32_t changeTempo(int steps);
    int32_t changeTranspose(int steps);
    int32_t changeVolume(int steps);
    void reset();
};

// The factory the component registers; it lives as long as the library.
ServiceFactory &liveAdjustmentsFactory();
