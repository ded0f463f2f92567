/*
 * Builds the window around the console model: initialisation loads the LED picture, opens and
 * sizes the renderer, starts the draw thread and last the ticks, so a tick's redraw request finds
 * a thread to serve it. Teardown ends ticks and drawing before it releases what they use.
 */
#include "klavex/display/console/window/console_window.h"

#include "platform/messagebox/message_box.h"
#include "toolkit/embedded_file.h"

extern const EmbeddedFile consoleLedFiles[];

ConsoleWindow::ConsoleWindow(SuperscanConsoleOptions options) : model(options) {
    setName("Superscan Display Console");
}

ConsoleWindow::~ConsoleWindow() {
    // With the flag cleared first, the draw thread starts no further frame once it next checks,
    // even while the ticks are still being stopped.
    if (panelRenderer != nullptr)
        panelRenderer->clearRunningFlag();
    model.stop();
    if (panelRenderer != nullptr)
        panelRenderer->stopDrawing();
    SuperscanConsole::instance.clearAndWait(&model);
    panelRenderer.reset();
    ledImage = platform::Surface();
}

platform::Surface ConsoleWindow::loadLedImage() {
    const EmbeddedFile *file = findEmbeddedFile(consoleLedFiles, "led.png");
    if (file == nullptr)
        return {};
    return platform::Surface::decodePng(file->data, file->size);
}

int ConsoleWindow::onInit() {
    BaseWnd::onInit();
    // A screen 1920 pixels wide gives 1920 * 98 / 100 = 1881, and a height of 1881 / 10 = 188.
    const int width = platform::Window::primaryScreenSize().width * 98 / 100;
    setPreference(SizePreference::suggestedWidth, width);
    setPreference(SizePreference::suggestedHeight, width / 10);
    setPreference(SizePreference::minimumWidth, 360);
    setPreference(SizePreference::minimumHeight, 10);
    setPreference(SizePreference::maximumWidth, -1);
    setPreference(SizePreference::maximumHeight, -1);

    ledImage = loadLedImage();
    if (ledImage.isNull()) {
        platform::showMessageBox("Unable to load LED bitmap", "Error",
                                 platform::MESSAGEBOX_OK | platform::MESSAGEBOX_ICONERROR);
        return 0;
    }
    panelRenderer = std::make_unique<LedPanelRenderer>(model, ledImage);
    if (!panelRenderer->openIn(getOsWindow(), "SuperscanWndDDHost"))
        return 0;
    directDrawReady = true;
    // openIn() leaves the surfaces at 10 x 10, so they take the real client size before the first
    // frame.
    onResize();
    panelRenderer->startDrawing();
    // Sets the live console, resets it (which asks for a frame) and starts the ticks; without a
    // timer it shows its own box and the panel stays blank.
    model.start();
    return 1;
}

int ConsoleWindow::onResize() {
    if (!directDrawReady)
        return 1;
    panelRenderer->resizeToClient(getClientRect());
    return 1;
}
