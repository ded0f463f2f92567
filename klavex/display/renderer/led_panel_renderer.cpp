#include "klavex/display/renderer/led_panel_renderer.h"

#include <algorithm>

#include "klavex/display/renderer/pixel_format.h"

LedGeometry ledGeometry(int width, int height) {
    const double w = width, h = height;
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
        if (reportDirectDrawError(led.exists() ? RenderResult::ok : RenderResult::outOfMemory,
                                  "Create LED back surface"))
            return;
        paintLedImage();
    }
    moveHostWindow();
}

void LedPanelRenderer::paintLedImage() {
    led.pixels.stretchBlit(ledImage, ledImage.rect(), led.pixels.rect());
}

void LedPanelRenderer::renderFrame() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    if (!back.exists() || !led.exists())
        return;
    restoreLostSurfaces();
    if (!fillBack({0, 0, backWidth - 1, backHeight - 1}, background))
        return;
    console.readPanel(panel);
    const platform::Rect whole{0, 0, layout.cellWidth - 1, layout.cellHeight - 1};
    for (int row = 0; row < LedPanel::ROWS; row++)
        for (int column = 0; column < LedPanel::COLUMNS; column++) {
            if (!panel.isLit(row, column))
                continue;
            const platform::Rect &target = layout.led(row, column);
            RenderResult result = back.lost || led.lost
                                      ? RenderResult::surfaceLost
                                      : copyPixels(back.pixels, {target.left, target.top}, led.pixels, whole);
            if (reportDirectDrawError(result, "Blt failure"))
                return;
        }
    presentBackBuffer();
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
    led.pixels = platform::Surface(led.pixels.width(), led.pixels.height(), led.pixels.bitsPerPixel());
    paintLedImage();
}

void LedPanelRenderer::releaseOwnSurfaces() {
    led = RendererSurface{};
}

void LedPanelRenderer::loseOwnSurfaces() {
    led.lost = led.exists();
    if (led.lost)
        led.pixels.fill({0, 0, 0, 255});
}
