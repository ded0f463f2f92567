// Pixel values of the renderer's surfaces and the two raw operations drawn with them: a colour
// fill with a value in the surface's own format, and a copy between surfaces of one format.
#pragma once

#include <cstdint>

#include "klavex/display/renderer/render_result.h"
#include "platform/surface/surface.h"

// A coordinate to the nearest pixel: add one half and truncate.
inline int nearestPixel(double value) {
    return static_cast<int>(value + 0.5);
}

// The colour as a pixel value of that depth: 16 bits 5-6-5 from red / 8, green / 4, blue / 8;
// 24 bits red << 16 | green << 8 | blue; 32 bits the same with 0xFF in the top byte; 0 for any
// other depth.
uint32_t pixelValue(platform::Colour colour, int bitsPerPixel);

// Sets every pixel of rect (right and bottom edges outside) to value. The rectangle must lie inside
// the surface; an empty one changes nothing.
RenderResult colourFill(platform::Surface &surface, const platform::Rect &rect, uint32_t value);

// Copies sourceRect of source to target with its top left at destination, unscaled. Both surfaces
// have the same depth and both rectangles lie inside their surfaces.
RenderResult copyPixels(platform::Surface &target, platform::Point destination, platform::Surface &source,
                        const platform::Rect &sourceRect);
