// The live tempo, transposition and volume offset of the player component, as the keys at the
// terminal step them and the status line shows them: through the component's live adjustments
// service (runtime/live_adjustment_codes.h), taken while this object lives. Without a component
// that offers it the keys change nothing.
#pragma once

#include "host/cli/live_keys.h"
#include "host/cli/taken_service.h"

#include <cstdint>
#include <string>

namespace host {

struct LiveValues {
    int32_t tempoPercent = 100;
    int32_t transposeOffset = 0;
    int32_t volumeOffset = 0;
};

// "tempo 101%  transpose +1  volume -2": the values as the status line shows them.
std::string liveValuesText(const LiveValues &values);

class LiveAdjustments {
  public:
    explicit LiveAdjustments(ServiceRegistry &services);

    // Steps the value the key stands for, as the control window's key does; answers whether the
    // key is one of the adjustment keys.
    bool apply(LiveKey key);
    // The values in force; fallback when no component offers them.
    LiveValues values(const LiveValues &fallback) const;

  private:
    TakenService service;
};

} // namespace host
