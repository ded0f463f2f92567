/*
 * Steps the player's live values by message and reads them back for the status line. A key is
 * looked up in a table that gives the message and the signed step, and the call goes to the
 * service instance taken at construction. No value is kept here: values() asks the component again
 * on every call.
 */
#include "host/cli/live_adjustments.h"

#include "runtime/dispatchcall.h"
#include "runtime/live_adjustment_codes.h"

namespace host {

namespace {

// The control window's keys: each steps one value by one.
struct KeyStep {
    LiveKey key;
    int message;
    int32_t steps;
};
constexpr KeyStep KEY_STEPS[] = {
    {LiveKey::tempoUp, LiveAdjustmentCode::changeTempo, +1},
    {LiveKey::tempoDown, LiveAdjustmentCode::changeTempo, -1},
    {LiveKey::transposeUp, LiveAdjustmentCode::changeTranspose, +1},
    {LiveKey::transposeDown, LiveAdjustmentCode::changeTranspose, -1},
    {LiveKey::volumeUp, LiveAdjustmentCode::changeVolume, +1},
    {LiveKey::volumeDown, LiveAdjustmentCode::changeVolume, -1},
};

// Zero gets no sign: 1 gives "+1", 0 gives "0" and -2 gives "-2".
std::string signedText(int32_t value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

} // namespace

std::string liveValuesText(const LiveValues &values) {
    return "tempo " + std::to_string(values.tempoPercent) + "%  transpose " +
           signedText(values.transposeOffset) + "  volume " + signedText(values.volumeOffset);
}

LiveAdjustments::LiveAdjustments(ServiceRegistry &services)
    : service(services, LIVE_ADJUSTMENTS_SERVICE_TYPE) {}

bool LiveAdjustments::apply(LiveKey key) {
    // Reset carries no step, so it is left out of the table. It is a member call on the service,
    // hence the null check.
    if (key == LiveKey::resetAdjustments) {
        if (service.get() != nullptr)
            service.get()->dispatch(LiveAdjustmentCode::reset, nullptr, nullptr, 0);
        return true;
    }
    for (const KeyStep &step : KEY_STEPS)
        if (step.key == key) {
            dispatchCall<int32_t>(service.get(), step.message, 0, step.steps);
            // True says that the key belongs here, not that a value changed: without a service the
            // answer is the same.
            return true;
        }
    return false;
}

LiveValues LiveAdjustments::values(const LiveValues &fallback) const {
    LiveValues values;
    values.tempoPercent =
        dispatchCall<int32_t>(service.get(), LiveAdjustmentCode::tempoPercent, fallback.tempoPercent);
    values.transposeOffset =
        dispatchCall<int32_t>(service.get(), LiveAdjustmentCode::transposeOffset, fallback.transposeOffset);
    values.volumeOffset =
        dispatchCall<int32_t>(service.get(), LiveAdjustmentCode::volumeOffset, fallback.volumeOffset);
    return values;
}

} // namespace host
