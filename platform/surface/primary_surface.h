// A primary surface: the image a child window shows, drawn by a thread of its own. The drawing
// thread draws into backBuffer() and calls present(); the window then shows that frame, scaled to
// its client area, under whatever its procedure paints on top.
#pragma once

#include <memory>

#include "platform/platform_api.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"

namespace platform {

class PLATFORM_API PrimarySurface {
  public:
    // Made on the event-loop thread for a window that outlives it or not: once the window is
    // gone, present only keeps the frame.
    PrimarySurface(Window &window, int width, int height, int bitsPerPixel = 32);
    // Detaches from the window (event-loop thread).
    ~PrimarySurface();
    PrimarySurface(const PrimarySurface &) = delete;
    PrimarySurface &operator=(const PrimarySurface &) = delete;

    // For the drawing thread only.
    Surface &backBuffer() { return back; }
    // Hands the back buffer's frame to the window and asks it to repaint. Safe from any thread.
    void present();
    // The frame last presented (a copy).
    Surface presentedFrame() const;

    struct Shared;

  private:
    Surface back;
    std::shared_ptr<Shared> shared;
};

} // namespace platform
