/*
 * Turns colours into raw pixel values and writes or copies pixels through locked surface memory.
 * Both drawing operations check their surfaces and rectangles before they lock anything, and
 * report a bad argument as a result code with the pixels untouched. Neither converts between
 * depths: the caller gets the fill value from pixelValue for the surface's own depth, and a copy
 * needs two surfaces of one depth.
 */
#include "klavex/display/renderer/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Edges are half-open, so right may equal the width: on a surface 10 wide, 0 to 10 fits and 0 to
// 11 does not. An empty rectangle within the bounds passes, an inverted one fails.
bool inside(const platform::Rect &rect, const platform::Surface &surface) {
    return rect.left >= 0 && rect.top >= 0 && rect.right >= rect.left && rect.bottom >= rect.top &&
           rect.right <= surface.width() && rect.bottom <= surface.height();
}

} // namespace

uint32_t pixelValue(platform::Colour colour, int bitsPerPixel) {
    const uint32_t red = colour.red, green = colour.green, blue = colour.blue;
    switch (bitsPerPixel) {
    case 16:
        // The divisions keep the top 5, 6 and 5 bits, so the fields cannot overlap: 183, 199, 119
        // gives 22, 49, 14 and the value 0xB62E.
        return (red / 8) << 11 | (green / 4) << 5 | (blue / 8);
    case 24:
        return red << 16 | green << 8 | blue;
    case 32:
        return 0xFF000000u | red << 16 | green << 8 | blue;
    default:
        // Not an error mark: black at 16 or 24 bits is 0 too.
        return 0;
    }
}

RenderResult colourFill(platform::Surface &surface, const platform::Rect &rect, uint32_t value) {
    if (surface.isNull())
        return RenderResult::invalidObject;
    if (!inside(rect, surface))
        return RenderResult::invalidRect;
    if (rect.isEmpty())
        return RenderResult::ok;
    platform::LockedPixels pixels = surface.lock();
    if (pixels.pixels == nullptr)
        return RenderResult::cantLockSurface;
    const int width = rect.width();
    for (int y = rect.top; y < rect.bottom; y++) {
        // Rows lie pitch bytes apart, which can be more than the visible pixels take.
        uint8_t *row = pixels.pixels + static_cast<std::ptrdiff_t>(y) * pixels.pitch;
        switch (pixels.bitsPerPixel) {
        case 16:
            std::fill_n(reinterpret_cast<uint16_t *>(row) + rect.left, width, static_cast<uint16_t>(value));
            break;
        case 24:
            // The bytes red, green, blue.
            for (uint8_t *pixel = row + rect.left * 3, *end = pixel + width * 3; pixel < end; pixel += 3) {
                pixel[0] = static_cast<uint8_t>(value >> 16);
                pixel[1] = static_cast<uint8_t>(value >> 8);
                pixel[2] = static_cast<uint8_t>(value);
            }
            break;
        case 32:
            // A native word: the bytes blue, green, red, alpha.
            std::fill_n(reinterpret_cast<uint32_t *>(row) + rect.left, width, value);
            break;
        default:
            // Reached on the first row, before a pixel is written; the lock still has to be given
            // back.
            surface.unlock();
            return RenderResult::invalidPixelFormat;
        }
    }
    surface.unlock();
    return RenderResult::ok;
}

RenderResult copyPixels(platform::Surface &target, platform::Point destination, platform::Surface &source,
                        const platform::Rect &sourceRect) {
    if (target.isNull() || source.isNull())
        return RenderResult::invalidObject;
    if (target.bitsPerPixel() != source.bitsPerPixel())
        return RenderResult::invalidPixelFormat;
    const platform::Rect targetRect{destination.x, destination.y, destination.x + sourceRect.width(),
                                    destination.y + sourceRect.height()};
    if (!inside(sourceRect, source) || !inside(targetRect, target))
        return RenderResult::invalidRect;
    if (sourceRect.isEmpty())
        return RenderResult::ok;
    platform::LockedPixels from = source.lock();
    platform::LockedPixels to = target.lock();
    if (from.pixels == nullptr || to.pixels == nullptr)
        return RenderResult::cantLockSurface;
    const int bytesPerPixel = from.bitsPerPixel / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(sourceRect.width()) * bytesPerPixel;
    // Row by row, because the two surfaces may have different pitches.
    for (int y = 0; y < sourceRect.height(); y++)
        std::memmove(to.pixels + static_cast<std::ptrdiff_t>(targetRect.top + y) * to.pitch +
                         targetRect.left * bytesPerPixel,
                     from.pixels + static_cast<std::ptrdiff_t>(sourceRect.top + y) * from.pitch +
                         sourceRect.left * bytesPerPixel,
                     rowBytes);
    source.unlock();
    target.unlock();
    return RenderResult::ok;
}
