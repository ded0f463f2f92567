/*
 * Answers the host's numbered messages by stepping, resetting or reading three shared live values:
 * tempo, transposition and volume. A change is offered first to the control window, and the shared
 * value is stepped directly only when no window took it. The reply to a change is the shared value
 * read afterwards, so the caller needs no second message to show it.
 */
#include "klavex/playback/component/live_adjustments_service.h"

#include "klavex/accessories/control/control_window.h"
#include "klavex/accessories/control/live_adjustments.h"
#include "klavex/settings/settings.h"
#include "runtime/dispatchcall.h"
#include "runtime/servicei.h"

int LiveAdjustmentsService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    // Evaluated only where it is called, so a reset or a query never looks at the arguments.
    auto steps = [&] { return dispatchArgument<int32_t>(arguments, argumentCount, 0); };
    switch (message) {
    case LiveAdjustmentCode::changeTempo:
        dispatchResult(result, changeTempo(steps()));
        return 1;
    case LiveAdjustmentCode::changeTranspose:
        dispatchResult(result, changeTranspose(steps()));
        return 1;
    case LiveAdjustmentCode::changeVolume:
        dispatchResult(result, changeVolume(steps()));
        return 1;
    case LiveAdjustmentCode::reset:
        // Counts as handled, but result stays unwritten because a reset has no single value to
        // report.
        reset();
        return 1;
    case LiveAdjustmentCode::tempoPercent:
        dispatchResult(result, liveTempoPercent.load());
        return 1;
    case LiveAdjustmentCode::transposeOffset:
        dispatchResult(result, liveTransposeOffset.load());
        return 1;
    case LiveAdjustmentCode::volumeOffset:
        dispatchResult(result, liveVolumeOffset.load());
        return 1;
    default:
        return 0;
    }
}

int32_t LiveAdjustmentsService::changeTempo(int steps) {
    // The two paths are alternatives: taking both would move the tempo twice for one request.
    if (!ControlWindow::instance.with([steps](ControlWindow &window) { window.changeTempo(steps); }))
        stepLiveTempo(steps);
    return liveTempoPercent;
}

int32_t LiveAdjustmentsService::changeTranspose(int steps) {
    if (!ControlWindow::instance.with([steps](ControlWindow &window) { window.changeTranspose(steps); }))
        stepLiveTranspose(steps);
    return liveTransposeOffset;
}

int32_t LiveAdjustmentsService::changeVolume(int steps) {
    if (!ControlWindow::instance.with([steps](ControlWindow &window) { window.changeVolume(steps); }))
        stepLiveVolume(steps);
    return liveVolumeOffset;
}

void LiveAdjustmentsService::reset() {
    if (!ControlWindow::instance.with([](ControlWindow &window) { window.resetAdjustments(); }))
        resetLiveValues();
}

ServiceFactory &liveAdjustmentsFactory() {
    // Built on the first call and shared by later ones, so the returned reference stays the same.
    static SingleServiceFactory<LiveAdjustmentsService> factory(LIVE_ADJUSTMENTS_SERVICE_TYPE,
                                                                "Live adjustments");
    return factory;
}
