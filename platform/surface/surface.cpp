// Surfaces: the pixels of a surface that is not null are an image of the window system module,
// which does every drawing call. A null surface needs no module: making one, copying, moving and
// asking it anything loads nothing.
#include "platform/surface/surface.h"

#include <utility>

#include "platform/window/window_backend.h"

namespace platform {

// Gives a Surface sole ownership of one module image and passes its operations on to the window
// backend. Methods that work on an existing image test image_ first and then use
// activeWindowBackend(). Those that can run with no image yet (the sizing constructor,
// measureText, loadPng, decodePng) ask windowBackend() and cope with a null answer. The Qt backend
// relies on the null test made here, so a new method needs one too.
Surface::Surface() = default;

Surface::Surface(int width, int height, int bitsPerPixel) {
    if (width < 1 || height < 1 || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return;
    // Without a backend, or when makeImage fails, the surface stays null, so callers learn of the
    // failure through isNull.
    if (WindowBackend *backend = windowBackend())
        image_ = backend->makeImage(width, height, bitsPerPixel);
}

Surface::Surface(const Surface &other)
    : image_(other.image_ != nullptr ? activeWindowBackend().copyImage(*other.image_) : nullptr) {}

// The source is left null, so its destructor does not free the image a second time.
Surface::Surface(Surface &&other) noexcept : image_(std::exchange(other.image_, nullptr)) {}

Surface &Surface::operator=(const Surface &other) {
    if (this != &other) {
        // The copy is made before anything is given up: if it throws, this surface keeps its
        // image. After the swap the old image is destroyed along with copy.
        Surface copy(other);
        std::swap(image_, copy.image_);
    }
    return *this;
}

Surface &Surface::operator=(Surface &&other) noexcept {
    // The former image is not freed here but passes to other, whose destructor frees it if it is
    // still held there.
    std::swap(image_, other.image_);
    return *this;
}

Surface::~Surface() {
    if (image_ != nullptr)
        activeWindowBackend().destroyImage(image_);
}

Surface Surface::fromImage(Image *image) {
    Surface surface;
    // Takes over the raw pointer: the caller must not delete it or wrap it a second time.
    surface.image_ = image;
    return surface;
}

bool Surface::isNull() const {
    return image_ == nullptr;
}
int Surface::width() const {
    return image_ != nullptr ? activeWindowBackend().width(*this) : 0;
}
int Surface::height() const {
    return image_ != nullptr ? activeWindowBackend().height(*this) : 0;
}
int Surface::bitsPerPixel() const {
    return image_ != nullptr ? activeWindowBackend().bitsPerPixel(*this) : 0;
}

void Surface::fill(Colour colour) {
    if (image_ != nullptr)
        activeWindowBackend().fill(*this, colour);
}

void Surface::fillRect(const Rect &rect, Colour colour) {
    if (image_ != nullptr)
        activeWindowBackend().fillRect(*this, rect, colour);
}

void Surface::blit(const Surface &source, Point destination) {
    blit(source, source.rect(), destination);
}

void Surface::blit(const Surface &source, const Rect &sourceRect, Point destination) {
    // Only the target is tested here; a null source is left for the backend to turn down.
    if (image_ != nullptr)
        activeWindowBackend().blit(*this, source, sourceRect, destination);
}

void Surface::stretchBlit(const Surface &source, const Rect &sourceRect, const Rect &destinationRect) {
    if (image_ != nullptr)
        activeWindowBackend().stretchBlit(*this, source, sourceRect, destinationRect);
}

void Surface::drawText(std::string_view text, Point topLeft, int pixelSize, Colour colour) {
    if (image_ != nullptr)
        activeWindowBackend().drawText(*this, text, topLeft, pixelSize, colour);
}

Size Surface::measureText(std::string_view text, int pixelSize) {
    WindowBackend *backend = windowBackend();
    return backend != nullptr ? backend->measureText(text, pixelSize) : Size{};
}

Colour Surface::pixel(int x, int y) const {
    if (image_ == nullptr)
        return {0, 0, 0, 0};
    return activeWindowBackend().pixel(*this, x, y);
}

LockedPixels Surface::lock() {
    if (image_ == nullptr)
        return {};
    return activeWindowBackend().lock(*this);
}

// The pixels stay where lock put them; nothing to hand back.
void Surface::unlock() {}

bool Surface::savePng(const std::string &path) const {
    return image_ != nullptr && activeWindowBackend().savePng(*this, path);
}

std::vector<uint8_t> Surface::encodePng() const {
    if (image_ == nullptr)
        return {};
    return activeWindowBackend().encodePng(*this);
}

Surface Surface::loadPng(const std::string &path) {
    WindowBackend *backend = windowBackend();
    return backend != nullptr ? backend->loadPng(path) : Surface();
}

Surface Surface::decodePng(const uint8_t *data, size_t size) {
    // Tested before windowBackend is called, so empty input gives a null surface without asking
    // for a backend.
    if (data == nullptr || size == 0)
        return {};
    WindowBackend *backend = windowBackend();
    return backend != nullptr ? backend->decodePng(data, size) : Surface();
}

} // namespace platform
