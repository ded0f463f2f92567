// A primary surface's frame is shared with its window inside the window system module.
#include "platform/surface/primary_surface.h"

#include "platform/window/window_backend.h"

namespace platform {

PrimarySurface::PrimarySurface(Window &window, int width, int height, int bitsPerPixel)
    : back(width, height, bitsPerPixel), shared(activeWindowBackend().attachPrimarySurface(window)) {}

PrimarySurface::~PrimarySurface() {
    activeWindowBackend().detachPrimarySurface(*shared);
}

void PrimarySurface::present() {
    activeWindowBackend().presentPrimarySurface(*shared, back);
}

Surface PrimarySurface::presentedFrame() const {
    return activeWindowBackend().presentedFrame(*shared);
}

} // namespace platform
