// The host's tooltip service ('ttip'): message 10 shows its text at the pointer until the
// tooltip bracket ends (host operation 7210).
#pragma once

#include <string>

#include "runtime/dispatchable.h"

namespace host {

class TooltipService : public Dispatchable {
  public:
    static constexpr int SHOW_TEXT = 10;
    virtual ~TooltipService() = default;
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    void hide();
    // The text shown now ("" when none).
    const std::string &shownText() const { return shown; }

  private:
    std::string shown;
};

} // namespace host
