// Inside the Qt module: a Surface's pixels are a QImage.
#pragma once

#include <cstdint>

#include <QImage>

#include "platform/surface/surface.h"

namespace platform {

struct Surface::Image {
    QImage image; // never null: a null surface has no Image
    int bitsPerPixel = 0;
    // Counts the calls that may have changed the pixels, so a painter can tell an untouched
    // surface from a drawn one without reading it.
    uint64_t changes = 0;
};

// The Qt format that holds a surface of this many bits per pixel (Format_Invalid for others).
QImage::Format qtFormatForBits(int bitsPerPixel);

// A 32-bit surface with a copy of image's pixels; a null surface for a null image.
Surface surfaceFromQImage(const QImage &image);

} // namespace platform
