// The primary surface hands finished frames to its window under a lock; the window paints the
// frame last handed over whenever Qt repaints it.
#include <cstring>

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
        if (state->widget) {
            state->widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
            state->widget->update();
        }
    }
}

namespace {

// True when no pixel of image lets what lies beneath show through.
bool fullyOpaque(const QImage &image) {
    if (!image.hasAlphaChannel())
        return true;
    for (int y = 0; y < image.height(); y++) {
        const auto *pixel = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint32_t alphas = 0xFF;
        for (const QRgb *end = pixel + image.width(); pixel < end; pixel++)
            alphas &= static_cast<uint32_t>(qAlpha(*pixel));
        if (alphas != 0xFF)
            return false;
    }
    return true;
}

// Copies source into target's own pixels when both have the same size and format, so a frame
// of the same size needs no new memory; otherwise target becomes a copy of its own.
void copyFrame(const QImage &source, QImage &target) {
    if (target.size() != source.size() || target.format() != source.format() || target.isNull()) {
        target = source.copy();
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(source.bytesPerLine());
    for (int y = 0; y < source.height(); y++)
        std::memcpy(target.scanLine(y), source.constScanLine(y), rowBytes);
}

} // namespace

void PrimarySurface::present() {
    // Looked at before taking the lock: the window thread waits for the lock while it paints.
    const bool opaque = !back.isNull() && back.bitsPerPixel() == 32 ? fullyOpaque(back.image().image) : true;
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        // A deep copy: the drawing thread goes on drawing into its back buffer.
        shared->frame.image().bitsPerPixel = back.image().bitsPerPixel;
        copyFrame(back.image().image, shared->frame.image().image);
    }
    std::weak_ptr<Window::State> window = shared->window;
    postToEventLoop([window, opaque] {
        if (std::shared_ptr<Window::State> state = window.lock(); state && state->widget) {
            // An opaque frame covers the whole window, so nothing beneath it need be painted.
            state->widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque && state->primary != nullptr);
            state->widget->update();
        }
    });
}

Surface PrimarySurface::presentedFrame() const {
    std::lock_guard<std::mutex> guard(shared->lock);
    Surface copy = shared->frame;
    copy.image().image = shared->frame.image().image.copy();
    return copy;
}

} // namespace platform
