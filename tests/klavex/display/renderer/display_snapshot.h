// What the display windows' tests look at: a window as a person would see it, through a PNG
// snapshot, and the depth the windows draw at.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "klavex/display/renderer/host_renderer.h"
#include "platform/surface/surface.h"
#include "platform/window/event_loop.h"
#include "platform/window/window.h"

// The window grabbed, written as PNG and read back.
inline platform::Surface pngSnapshot(const platform::Window &window) {
    platform::processPendingEvents();
    std::vector<uint8_t> png = window.grab().encodePng();
    return platform::Surface::decodePng(png.data(), png.size());
}

// The window as it shows once renderer has drawn and presented a frame of what it holds now: a
// repaint only shows the frame presented last, which the draw thread makes in its own time.
inline platform::Surface drawnSnapshot(DdHostRenderer &renderer, const platform::Window &window) {
    renderer.renderFrame();
    return pngSnapshot(window);
}

// The colour a pixel of that depth shows for colour: 16 bits keep 5-6-5 and widen each field by
// repeating its top bits.
inline platform::Colour shownColour(platform::Colour colour, int bits) {
    if (bits != 16)
        return colour;
    const int red = colour.red >> 3, green = colour.green >> 2, blue = colour.blue >> 3;
    return {static_cast<uint8_t>(red << 3 | red >> 2), static_cast<uint8_t>(green << 2 | green >> 4),
            static_cast<uint8_t>(blue << 3 | blue >> 2), 255};
}

// Sets the display depth the renderers take for as long as it lives.
class ScopedDisplayBits {
  public:
    explicit ScopedDisplayBits(const std::string &bits) { setenv("STUDIO_DISPLAY_BITS", bits.c_str(), 1); }
    explicit ScopedDisplayBits(int bits) : ScopedDisplayBits(std::to_string(bits)) {}
    ~ScopedDisplayBits() { unsetenv("STUDIO_DISPLAY_BITS"); }
    ScopedDisplayBits(const ScopedDisplayBits &) = delete;
    ScopedDisplayBits &operator=(const ScopedDisplayBits &) = delete;
};
