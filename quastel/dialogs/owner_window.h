// The platform window behind a host window object: its message 100 gives the window handle.
#pragma once

#include "runtime/dispatchable.h"

namespace platform {
class Window;
}

// NULL for a NULL object or one that gives no window.
platform::Window *ownerWindow(Dispatchable *owner);
