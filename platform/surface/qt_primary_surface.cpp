// The primary surface hands finished frames to its window under a lock; the window paints the
// frame last handed over whenever Qt repaints it.
#include <cstring>

#include "platform/surface/qt_surface_image.h"
#include "platform/window/qt_window_backend.h"
#include "platform/window/qt_window_state.h"

namespace platform {

std::shared_ptr<PrimarySurface::Shared> QtWindowBackend::attachPrimarySurface(Window &window) {
    auto shared = std::make_shared<PrimarySurface::Shared>();
    shared->window = window.sharedState();
    window.state().primary = shared;
    return shared;
}

void QtWindowBackend::detachPrimarySurface(PrimarySurface::Shared &shared) {
    if (std::shared_ptr<Window::State> state = shared.window.lock();
        state && state->primary.get() == &shared) {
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

// A surface with pixels of its own, not shared with image's.
Surface surfaceCopy(const Surface::Image &image) {
    auto *copy = new Surface::Image(image);
    copy->image = image.image.copy();
    return Surface::fromImage(copy);
}

// Copies source into target's own pixels when both have the same size and format, so a frame
// of the same size needs no new memory; otherwise target becomes a copy of its own.
void copyFrame(const Surface::Image &sourceImage, Surface::Image &targetImage) {
    const QImage &source = sourceImage.image;
    QImage &target = targetImage.image;
    targetImage.bitsPerPixel = sourceImage.bitsPerPixel;
    if (target.size() != source.size() || target.format() != source.format()) {
        target = source.copy();
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(source.bytesPerLine());
    for (int y = 0; y < source.height(); y++)
        std::memcpy(target.scanLine(y), source.constScanLine(y), rowBytes);
}

} // namespace

void QtWindowBackend::presentPrimarySurface(PrimarySurface::Shared &shared, const Surface &back) {
    // Looked at before taking the lock: the window thread waits for the lock while it paints.
    const bool opaque = !back.isNull() && back.bitsPerPixel() == 32 ? fullyOpaque(back.image()->image) : true;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        // A deep copy: the drawing thread goes on drawing into its back buffer.
        if (back.isNull())
            shared.frame = Surface();
        else if (shared.frame.isNull())
            shared.frame = surfaceCopy(*back.image());
        else
            copyFrame(*back.image(), *shared.frame.image());
    }
    std::weak_ptr<Window::State> window = shared.window;
    postToEventLoop([window, opaque] {
        if (std::shared_ptr<Window::State> state = window.lock(); state && state->widget) {
            // An opaque frame covers the whole window, so nothing beneath it need be painted.
            state->widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque && state->primary != nullptr);
            state->widget->update();
        }
    });
}

Surface QtWindowBackend::presentedFrame(PrimarySurface::Shared &shared) {
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.frame.isNull() ? Surface() : surfaceCopy(*shared.frame.image());
}

} // namespace platform
