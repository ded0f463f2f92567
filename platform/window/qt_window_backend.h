// Inside the Qt module: the window backend on Qt 6 Widgets. Its operations are defined in the
// files of their concerns: qt_event_loop, qt_window, qt_input_simulation, qt_surface,
// qt_primary_surface and qt_file_dialog.
#pragma once

#include "platform/window/window_backend.h"

namespace platform {

// Carries the platform's window, surface and dialog operations over to Qt. The class declares no
// fields: what belongs to one window lives in its Window::State, while the event loop, the pointer
// capture and the list of top-level windows are shared by the process. initEventLoop comes first,
// since widgets need the QApplication it makes. A window then gets its state from makeWindowState
// and its widget from openWindow, Qt's events reach its procedure, and destroyWindow ends it.
class QtWindowBackend final : public WindowBackend {
  public:
    // True also when the loop already exists; false when something else made a QCoreApplication,
    // in which case nothing is set up.
    bool initEventLoop() override;
    bool eventLoopRunning() override;
    bool onEventLoopThread() override;
    // Returns 0 at once without a loop; otherwise blocks until quitEventLoop and returns its code.
    // Must be called on the thread that called initEventLoop.
    int runEventLoop() override;
    // Queued to the loop's thread, so another thread may call it, and a call made just before
    // runEventLoop still ends that loop.
    void quitEventLoop(int code) override;
    void processPendingEvents() override;
    // Runs a nested loop for about this time, so handlers run inside the call; a negative time
    // counts as 0.
    void processEventsFor(int milliseconds) override;
    // An empty call is dropped, and so is one made without a loop or still waiting at
    // shutdownEventLoop.
    void postToEventLoop(std::function<void()> call) override;
    // Widgets must be destroyed before this, as Qt does not allow them to outlive the
    // QApplication. initEventLoop can start anew afterwards.
    void shutdownEventLoop() override;

    std::shared_ptr<Window::State> makeWindowState(Window &window, const WindowOptions &options,
                                                   WindowProcedure *procedure) override;
    void openWindow(Window &window, const WindowOptions &options) override;
    void destroyWindow(Window &window) override;
    void setProcedure(Window &window, WindowProcedure *procedure) override;
    void setUserData(Window &window, void *data) override;
    void *userData(const Window &window) override;
    Window *parent(const Window &window) override;
    const std::string &className(const Window &window) override;
    void setCaption(Window &window, const std::string &caption) override;
    std::string caption(const Window &window) override;
    void setRect(Window &window, const Rect &rect) override;
    Rect rect(const Window &window) override;
    Rect clientRect(const Window &window) override;
    void show(Window &window) override;
    void hide(Window &window) override;
    bool isVisible(const Window &window) override;
    // May be called from another thread while the window exists, as may post and requestClose;
    // updateNow and other operations on the widget belong on the loop's thread.
    void invalidate(Window &window) override;
    void updateNow(Window &window) override;
    void setTimer(Window &window, int id, int milliseconds) override;
    void killTimer(Window &window, int id) override;
    bool hasTimer(const Window &window, int id) override;
    // Gives -1 when the window has no timer under this id.
    int timerInterval(const Window &window, int id) override;
    void capturePointer(Window &window) override;
    void releasePointer(Window &window) override;
    bool hasPointerCapture(const Window &window) override;
    void setFocus(Window &window) override;
    bool hasFocus(const Window &window) override;
    Point clientToScreen(const Window &window, Point point) override;
    Point screenToClient(const Window &window, Point point) override;
    void post(Window &window, int message, int64_t param1, int64_t param2) override;
    void requestClose(Window &window) override;
    Surface grab(const Window &window) override;
    void *nativeHandle(const Window &window) override;
    Window *pointerCapture() override;
    Window *atScreenPoint(Point screenPoint) override;
    Window *findTopLevel(std::string_view className) override;
    Point pointerPosition() override;
    Size primaryScreenSize() override;

    void simulatePointerMove(Window &window, Point point) override;
    void simulatePointerPress(Window &window, Point point, PointerButton button) override;
    void simulatePointerRelease(Window &window, Point point, PointerButton button) override;
    void simulateKey(Window &window, Key key, std::string_view text) override;
    void simulateText(Window &window, std::string_view utf8) override;
    // Does nothing unless the window has a timer under this id.
    void simulateTimer(Window &window, int id) override;

    Surface::Image *makeImage(int width, int height, int bitsPerPixel) override;
    Surface::Image *copyImage(const Surface::Image &image) override;
    void destroyImage(Surface::Image *image) override;
    int width(const Surface &surface) override;
    int height(const Surface &surface) override;
    int bitsPerPixel(const Surface &surface) override;
    void fill(Surface &surface, Colour colour) override;
    void fillRect(Surface &surface, const Rect &rect, Colour colour) override;
    void blit(Surface &surface, const Surface &source, const Rect &sourceRect, Point destination) override;
    void stretchBlit(Surface &surface, const Surface &source, const Rect &sourceRect,
                     const Rect &destinationRect) override;
    void drawText(Surface &surface, std::string_view text, Point topLeft, int pixelSize,
                  Colour colour) override;
    Size measureText(std::string_view text, int pixelSize) override;
    Colour pixel(const Surface &surface, int x, int y) override;
    LockedPixels lock(Surface &surface) override;
    bool savePng(const Surface &surface, const std::string &path) override;
    std::vector<uint8_t> encodePng(const Surface &surface) override;
    Surface loadPng(const std::string &path) override;
    Surface decodePng(const uint8_t *data, size_t size) override;

    std::shared_ptr<PrimarySurface::Shared> attachPrimarySurface(Window &window) override;
    void detachPrimarySurface(PrimarySurface::Shared &shared) override;
    void presentPrimarySurface(PrimarySurface::Shared &shared, const Surface &frame) override;
    Surface presentedFrame(PrimarySurface::Shared &shared) override;

    bool dialogsAvailable() override;
    FolderChoice chooseFolder(const FolderRequest &request) override;
    std::string chooseSaveFile(const SaveRequest &request) override;
};

} // namespace platform
