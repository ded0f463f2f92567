/*
 * Draws the console's LED matrix into a back surface and shows it, repainting just the LEDs whose
 * state changed since the last complete drawing. A resize works out the LED rectangles and
 * stretches the LED picture once to cell size, so a frame needs plain copies and fills. Two flags
 * carry state between frames: backHoldsPanel says that drawnPanel matches the back surface,
 * presentedPanel that the window got it. An unfinished drawing, a lost surface or a new size
 * clears backHoldsPanel, and the next frame repaints in full.
 */
#include "klavex/display/renderer/led_panel_renderer.h"

#include <algorithm>

#include "klavex/display/renderer/pixel_format.h"

LedGeometry ledGeometry(int width, int height) {
    const double w = width, h = height;
    // At 756 x 100 the panel is 756 / 14 = 54 high and starts 23 down, cells truncate to 7 x 7,
    // and rows 0, 1 and 2 start at 23, 31 and 38. A surface too low for that ratio gives the panel
    // its full height and no offset.
    const double panelHeight = std::min(w / 14, h);
    const double topOffset = w / 14 <= h ? (h - panelHeight) / 2 : 0;
    const double cellWidth = w / LedPanel::COLUMNS;
    const double cellHeight = panelHeight / LedPanel::ROWS;
    LedGeometry geometry;
    geometry.cellWidth = static_cast<int>(cellWidth);
    geometry.cellHeight = static_cast<int>(cellHeight);
    for (int row = 0; row < LedPanel::ROWS; row++)
        for (int column = 0; column < LedPanel::COLUMNS; column++) {
            const int left = nearestPixel(column * cellWidth);
            const int top = nearestPixel(topOffset + row * cellHeight);
            geometry.leds[row * LedPanel::COLUMNS + column] = {left, top, left + geometry.cellWidth - 1,
                                                               top + geometry.cellHeight - 1};
        }
    return geometry;
}

LedPanelRenderer::LedPanelRenderer(SuperscanConsole &console, const platform::Surface &ledImage,
                                   platform::Clock &clock)
    : DdHostRenderer(console.surfaceLock(), console.redrawEvent(), clock), console(console),
      ledImage(ledImage) {}

LedPanelRenderer::~LedPanelRenderer() {
    release();
}

void LedPanelRenderer::resizeSurfaces(int width, int height) {
    std::lock_guard<std::mutex> guard(surfaceLock);
    releaseBackSurface();
    led = RendererSurface{};
    if (!recreateBackSurface(width, height))
        return;
    background = pixelValue(CONSOLE_BACKGROUND, bits);
    layout = ledGeometry(width, height);
    if (layout.drawable()) {
        led.pixels = platform::Surface(layout.cellWidth, layout.cellHeight, bits);
        // If this fails, or the cells are too small, no LED surface exists and renderFrame draws
        // nothing until a later resize makes one.
        if (reportDirectDrawError(led.exists() ? RenderResult::ok : RenderResult::outOfMemory,
                                  "Create LED back surface"))
            return;
        paintLedImage();
    }
    backHoldsPanel = presentedPanel = false;
    moveHostWindow();
}

void LedPanelRenderer::paintLedImage() {
    led.pixels.stretchBlit(ledImage, ledImage.rect(), led.pixels.rect());
}

bool LedPanelRenderer::drawLed(int row, int column, bool lit) {
    const platform::Rect &target = layout.led(row, column);
    if (!lit)
        return fillBack(target, background);
    // One pixel less each way than the LED surface, to match the size of the target rectangle,
    // since copyPixels does not scale.
    const platform::Rect whole{0, 0, layout.cellWidth - 1, layout.cellHeight - 1};
    RenderResult result = back.lost || led.lost
                              ? RenderResult::surfaceLost
                              : copyPixels(back.pixels, {target.left, target.top}, led.pixels, whole);
    return !reportDirectDrawError(result, "Blt failure");
}

// The LEDs do not overlap and each lies on the background alone, so once the whole panel is
// drawn, an LED that went dark gets the background back and one that lit gets its picture.
void LedPanelRenderer::renderFrame() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    if (!back.exists() || !led.exists())
        return;
    // Taken before the restore, because restoreOwnSurfaces clears led.lost.
    const bool ledLost = led.lost;
    if (restoreLostSurfaces() || ledLost)
        backHoldsPanel = presentedPanel = false;
    console.readPanel(panel);
    const bool whole = !backHoldsPanel;
    if (whole && !fillBack({0, 0, backWidth - 1, backHeight - 1}, background))
        return;
    // An unchanged panel that was not presented goes on: the loop draws nothing and
    // presentBackBuffer gets another try.
    if (!whole && panel == drawnPanel && presentedPanel)
        return; // the window shows this panel already
    // Until the loop ends the back surface mixes two panels; an early return leaves this false, so
    // the next frame starts from a full background.
    backHoldsPanel = false;
    for (int row = 0; row < LedPanel::ROWS; row++)
        for (int column = 0; column < LedPanel::COLUMNS; column++) {
            const bool lit = panel.isLit(row, column);
            if (whole ? lit : lit != drawnPanel.isLit(row, column))
                if (!drawLed(row, column, lit))
                    return;
        }
    drawnPanel = panel;
    backHoldsPanel = true;
    presentedPanel = presentBackBuffer();
}

LedGeometry LedPanelRenderer::geometry() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    return layout;
}

platform::Surface LedPanelRenderer::ledSurface() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    return led.pixels;
}

// A restored LED surface gets its picture again: its old pixels are gone with the loss.
void LedPanelRenderer::restoreOwnSurfaces() {
    if (!led.lost)
        return;
    led.lost = false;
    // The same size and depth as before, so layout and the copies into the back surface stay
    // valid.
    led.pixels = platform::Surface(led.pixels.width(), led.pixels.height(), led.pixels.bitsPerPixel());
    paintLedImage();
}

void LedPanelRenderer::releaseOwnSurfaces() {
    led = RendererSurface{};
}

void LedPanelRenderer::loseOwnSurfaces() {
    // Without an LED surface the flag stays false, and restoreOwnSurfaces has nothing to recreate.
    led.lost = led.exists();
    if (led.lost)
        led.pixels.fill({0, 0, 0, 255});
}
