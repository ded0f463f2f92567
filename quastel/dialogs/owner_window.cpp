// Reading the window handle of a host window object.
#include "quastel/dialogs/owner_window.h"

#include "runtime/dispatchcall.h"

platform::Window *ownerWindow(Dispatchable *owner) {
    return static_cast<platform::Window *>(dispatchCall<void *>(owner, 100, nullptr));
}
