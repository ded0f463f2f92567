// The primary surface hands finished frames to its window under a lock; the window paints the
// frame last handed over whenever Qt repaints it.
#include "platform/surface/primary_surface.h"
#include "platform/surface/qt_surface_image.h"
#include "platform/window/event_loop.h"
#include "platform/window/qt_window_state.h"

namespace platform {

PrimarySurface::PrimarySurface(Window &window, int width, int height, int bitsPerPixel)
    : back(width, height, bitsPerPixel), shared(std::make_shared<Shared>()) {
    shared->window = window.sharedState();
    window.state().primary = shared;
}

PrimarySurface::~PrimarySurface() {
    if (std::shared_ptr<Window::State> state = shared->window.lock(); state && state->primary == shared) {
        state->primary.reset();
        if (state->widget)
            state->widget->update();
    }
}

void PrimarySurface::present() {
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        // A deep copy: the drawing thread goes on drawing into its back buffer.
        shared->frame = back;
        shared->frame.image().image = back.image().image.copy();
    }
    std::weak_ptr<Window::State> window = shared->window;
    postToEventLoop([window] {
        if (std::shared_ptr<Window::State> state = window.lock(); state && state->widget)
            state->widget->update();
    });
}

Surface PrimarySurface::presentedFrame() const {
    std::lock_guard<std::mutex> guard(shared->lock);
    Surface copy = shared->frame;
    copy.image().image = shared->frame.image().image.copy();
    return copy;
}

} // namespace platform
