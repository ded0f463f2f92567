// ConsoleWindow: the "Superscan Display Console" window. It owns the console model, which the
// playback converter feeds through SuperscanConsole::instance, and draws its LED panel through a
// LedPanelRenderer on a draw thread of its own.
#pragma once

#include <memory>

#include "klavex/display/console/superscan_console.h"
#include "klavex/display/renderer/led_panel_renderer.h"
#include "toolkit/basewnd.h"

class ConsoleWindow : public BaseWnd {
  public:
    explicit ConsoleWindow(SuperscanConsoleOptions options = {});
    // Stops the ticks, then the draw thread, clears the live console and releases the surfaces.
    ~ConsoleWindow() override;

    SuperscanConsole &console() { return model; }
    // Null until the initialisation has made it.
    LedPanelRenderer *renderer() { return panelRenderer.get(); }

    // The picture of one lit LED built into the component (100 x 100); null when it is missing.
    static platform::Surface loadLedImage();

  protected:
    int onInit() override;
    int onResize() override;

  private:
    SuperscanConsole model;
    platform::Surface ledImage;
    std::unique_ptr<LedPanelRenderer> panelRenderer;
    bool directDrawReady = false;
};
