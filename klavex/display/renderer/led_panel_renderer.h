// The Superscan console's renderer: the 7 x 108 LED panel drawn as one pre-scaled LED picture per
// lit LED on a dark red background.
#pragma once

#include <array>

#include "klavex/display/console/led_panel.h"
#include "klavex/display/console/superscan_console.h"
#include "klavex/display/renderer/host_renderer.h"

// Where the LEDs go in a back surface of width x height: a panel 14 times as wide as high,
// centred vertically when the surface is higher than that.
struct LedGeometry {
    int cellWidth = 0;  // pixels per LED column, truncated
    int cellHeight = 0; // pixels per LED row, truncated
    // Row-major, 7 x 108. The right and bottom edges lie outside, so each LED gets cellWidth - 1 x
    // cellHeight - 1 pixels and a pixel of gap.
    std::array<platform::Rect, LedPanel::ROWS * LedPanel::COLUMNS> leds{};
    // True when both cell sizes exceed 1 pixel: only then are LEDs drawn.
    bool drawable() const { return cellWidth > 1 && cellHeight > 1; }
    const platform::Rect &led(int row, int column) const { return leds[row * LedPanel::COLUMNS + column]; }
};

LedGeometry ledGeometry(int width, int height);

inline constexpr platform::Colour CONSOLE_BACKGROUND{18, 0, 0, 255};

class LedPanelRenderer : public DdHostRenderer {
  public:
    // ledImage: the picture of one lit LED, scaled onto every LED cell.
    LedPanelRenderer(SuperscanConsole &console, const platform::Surface &ledImage,
                     platform::Clock &clock = platform::systemClock());
    ~LedPanelRenderer() override;

    void resizeSurfaces(int width, int height) override;
    void renderFrame() override;

    LedGeometry geometry();
    // The LED surface as prepared for the present size (a copy); null while none exists.
    platform::Surface ledSurface();

  private:
    void restoreOwnSurfaces() override;
    void releaseOwnSurfaces() override;
    void loseOwnSurfaces() override;
    void paintLedImage();
    // Draws one LED into the back surface, lit or dark; false, after reporting, on a failure.
    bool drawLed(int row, int column, bool lit);

    SuperscanConsole &console;
    const platform::Surface &ledImage;
    RendererSurface led;
    LedGeometry layout;
    uint32_t background = 0;
    LedPanel panel; // the frame's copy of the lit matrix
    // The panel the back surface shows, when backHoldsPanel; and whether it has been presented.
    LedPanel drawnPanel;
    bool backHoldsPanel = false;
    bool presentedPanel = false;
};
