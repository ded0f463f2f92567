// What the host's API object asks of the windowed mode: opening and closing component windows,
// the tooltip brackets and the main window. Unset on the command line, where those operations
// stay unanswered.
#pragma once

#include "runtime/dispatchable.h"

namespace host {

class WindowSystem {
  public:
    // Opens or closes the window with that GUID; true when it is now shown.
    virtual bool toggleWindow(const GUID &guid) = 0;
    virtual void beginTooltip() = 0;
    // Takes a shown tooltip away.
    virtual void endTooltip() = 0;
    // The main window's platform window (a platform::Window), or null.
    virtual void *mainWindowHandle() = 0;

  protected:
    ~WindowSystem() = default;
};

} // namespace host
