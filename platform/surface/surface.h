// Off-screen images of 16, 24 or 32 bits per pixel: colour fills, plain and stretched blits,
// text, PNG in and out, and a lock that gives the pixels.
//
// Pixel layout under lock: 16 bits RGB 5-6-5 in a native 16-bit word; 24 bits the bytes R, G, B;
// 32 bits the bytes B, G, R, A (straight, not premultiplied alpha). Rows are pitch bytes apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_api.h"
#include "platform/window/geometry.h"

namespace platform {

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    // From 0xRRGGBB, opaque.
    static constexpr Colour rgb(uint32_t value) {
        return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value), 255};
    }
    constexpr uint32_t toRgb() const { return uint32_t{red} << 16 | uint32_t{green} << 8 | blue; }
    bool operator==(const Colour &) const = default;
};

struct LockedPixels {
    uint8_t *pixels = nullptr; // null when the surface is null
    int pitch = 0;             // bytes from one row to the next
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
};

class PLATFORM_API Surface {
  public:
    // A null surface (no pixels).
    Surface();
    // Filled with opaque black (32 bits: transparent black). Bits other than 16, 24 and 32, or a
    // size below 1, give a null surface.
    Surface(int width, int height, int bitsPerPixel = 32);
    Surface(const Surface &other);
    Surface(Surface &&other) noexcept;
    Surface &operator=(const Surface &other);
    Surface &operator=(Surface &&other) noexcept;
    ~Surface();

    bool isNull() const;
    int width() const;
    int height() const;
    int bitsPerPixel() const;
    Rect rect() const { return {0, 0, width(), height()}; }

    void fill(Colour colour);
    // Sets the pixels of rect (clipped to the surface) to colour, alpha included.
    void fillRect(const Rect &rect, Colour colour);
    // Copies source (or its sourceRect) with its top left at destination; a source with alpha is
    // blended over what is there.
    void blit(const Surface &source, Point destination);
    void blit(const Surface &source, const Rect &sourceRect, Point destination);
    // Scales sourceRect of source onto destinationRect (smoothly), blended like blit.
    void stretchBlit(const Surface &source, const Rect &sourceRect, const Rect &destinationRect);

    // Draws one line of UTF-8 text with the top left of its box at topLeft, pixelSize pixels high.
    void drawText(std::string_view text, Point topLeft, int pixelSize, Colour colour);
    // The box one line of text occupies at pixelSize: its advance width and line height.
    static Size measureText(std::string_view text, int pixelSize);

    // The colour at x, y; transparent black outside the surface.
    Colour pixel(int x, int y) const;

    // The pixels, for direct reading and writing until unlock. A surface locked twice gives the
    // same pixels.
    LockedPixels lock();
    void unlock();

    bool savePng(const std::string &path) const;
    std::vector<uint8_t> encodePng() const;
    // 32-bit surfaces; a null surface when the file or data is not a readable image.
    static Surface loadPng(const std::string &path);
    static Surface decodePng(const uint8_t *data, size_t size);

    // The pixels: an image of the window system module, null for a null surface. For the module.
    struct Image;
    Image *image() const { return image_; }
    // A surface that owns image, which the window system module made (null: a null surface).
    static Surface fromImage(Image *image);

  private:
    Image *image_ = nullptr;
};

} // namespace platform
