// The window system behind platform windows, surfaces, primary surfaces and the file dialogs: one
// interface, whose operations take the object they act on first. Its implementation (on Qt) is
// the module libplatform_qt.so beside libplatform.so, loaded when a run first needs it, so that a
// run that shows no window and draws nothing never loads the window system's libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/file_dialog.h"
#include "platform/surface/primary_surface.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"

namespace platform {

class WindowBackend {
  public:
    // The event loop (event_loop.h). The caller has checked that there is a display to open.
    virtual bool initEventLoop() = 0;
    virtual bool eventLoopRunning() = 0;
    virtual bool onEventLoopThread() = 0;
    virtual int runEventLoop() = 0;
    virtual void quitEventLoop(int code) = 0;
    virtual void processPendingEvents() = 0;
    virtual void processEventsFor(int milliseconds) = 0;
    virtual void postToEventLoop(std::function<void()> call) = 0;
    virtual void shutdownEventLoop() = 0;

    // Windows (window.h). A window is made in two steps, so that its state is in place before its
    // procedure hears anything: the state, then the system window, hidden.
    virtual std::shared_ptr<Window::State> makeWindowState(Window &window, const WindowOptions &options,
                                                           WindowProcedure *procedure) = 0;
    virtual void openWindow(Window &window, const WindowOptions &options) = 0;
    virtual void destroyWindow(Window &window) = 0;
    virtual void setProcedure(Window &window, WindowProcedure *procedure) = 0;
    virtual void setUserData(Window &window, void *data) = 0;
    virtual void *userData(const Window &window) = 0;
    virtual Window *parent(const Window &window) = 0;
    virtual const std::string &className(const Window &window) = 0;
    virtual void setCaption(Window &window, const std::string &caption) = 0;
    virtual std::string caption(const Window &window) = 0;
    virtual void setRect(Window &window, const Rect &rect) = 0;
    virtual Rect rect(const Window &window) = 0;
    virtual Rect clientRect(const Window &window) = 0;
    virtual void show(Window &window) = 0;
    virtual void hide(Window &window) = 0;
    virtual bool isVisible(const Window &window) = 0;
    virtual void invalidate(Window &window) = 0;
    virtual void updateNow(Window &window) = 0;
    virtual void setTimer(Window &window, int id, int milliseconds) = 0;
    virtual void killTimer(Window &window, int id) = 0;
    virtual bool hasTimer(const Window &window, int id) = 0;
    virtual int timerInterval(const Window &window, int id) = 0;
    virtual void capturePointer(Window &window) = 0;
    virtual void releasePointer(Window &window) = 0;
    virtual bool hasPointerCapture(const Window &window) = 0;
    virtual void setFocus(Window &window) = 0;
    virtual bool hasFocus(const Window &window) = 0;
    virtual Point clientToScreen(const Window &window, Point point) = 0;
    virtual Point screenToClient(const Window &window, Point point) = 0;
    virtual void post(Window &window, int message, int64_t param1, int64_t param2) = 0;
    virtual void requestClose(Window &window) = 0;
    virtual Surface grab(const Window &window) = 0;
    virtual void *nativeHandle(const Window &window) = 0;
    virtual Window *pointerCapture() = 0;
    virtual Window *atScreenPoint(Point screenPoint) = 0;
    virtual Window *findTopLevel(std::string_view className) = 0;
    virtual Point pointerPosition() = 0;
    virtual Size primaryScreenSize() = 0;

    // Simulated input (input_simulation.h).
    virtual void simulatePointerMove(Window &window, Point point) = 0;
    virtual void simulatePointerPress(Window &window, Point point, PointerButton button) = 0;
    virtual void simulatePointerRelease(Window &window, Point point, PointerButton button) = 0;
    virtual void simulateKey(Window &window, Key key, std::string_view text) = 0;
    virtual void simulateText(Window &window, std::string_view utf8) = 0;
    virtual void simulateTimer(Window &window, int id) = 0;

    // Surfaces (surface.h). The pixels of a surface that is not null are an image of the backend's;
    // a null surface has none, and the calls below are made only for surfaces that have one.
    // makeImage answers null when the image cannot be made.
    virtual Surface::Image *makeImage(int width, int height, int bitsPerPixel) = 0;
    virtual Surface::Image *copyImage(const Surface::Image &image) = 0;
    virtual void destroyImage(Surface::Image *image) = 0;
    virtual int width(const Surface &surface) = 0;
    virtual int height(const Surface &surface) = 0;
    virtual int bitsPerPixel(const Surface &surface) = 0;
    virtual void fill(Surface &surface, Colour colour) = 0;
    virtual void fillRect(Surface &surface, const Rect &rect, Colour colour) = 0;
    // source may be null.
    virtual void blit(Surface &surface, const Surface &source, const Rect &sourceRect, Point destination) = 0;
    virtual void stretchBlit(Surface &surface, const Surface &source, const Rect &sourceRect,
                             const Rect &destinationRect) = 0;
    virtual void drawText(Surface &surface, std::string_view text, Point topLeft, int pixelSize,
                          Colour colour) = 0;
    virtual Size measureText(std::string_view text, int pixelSize) = 0;
    virtual Colour pixel(const Surface &surface, int x, int y) = 0;
    virtual LockedPixels lock(Surface &surface) = 0;
    virtual bool savePng(const Surface &surface, const std::string &path) = 0;
    virtual std::vector<uint8_t> encodePng(const Surface &surface) = 0;
    virtual Surface loadPng(const std::string &path) = 0;
    virtual Surface decodePng(const uint8_t *data, size_t size) = 0;

    // Primary surfaces (primary_surface.h): the frame shared between the drawing thread and the
    // window.
    virtual std::shared_ptr<PrimarySurface::Shared> attachPrimarySurface(Window &window) = 0;
    virtual void detachPrimarySurface(PrimarySurface::Shared &shared) = 0;
    virtual void presentPrimarySurface(PrimarySurface::Shared &shared, const Surface &frame) = 0;
    virtual Surface presentedFrame(PrimarySurface::Shared &shared) = 0;

    // The window system's file dialogs (file_dialog.h): only while its event loop runs, on its
    // thread.
    virtual bool dialogsAvailable() = 0;
    virtual FolderChoice chooseFolder(const FolderRequest &request) = 0;
    virtual std::string chooseSaveFile(const SaveRequest &request) = 0;

  protected:
    // The backend lives as long as the process: objects destroyed at exit still reach it.
    ~WindowBackend() = default;
};

// The module's file name, in the folder of libplatform.so, and its one exported function, which
// answers the backend.
inline constexpr char WINDOW_BACKEND_MODULE[] = "libplatform_qt.so";
inline constexpr char WINDOW_BACKEND_ENTRY[] = "platform_window_backend";
using WindowBackendEntry = WindowBackend *();

// Inside libplatform.so:
// The backend, loaded on the first call (once, from any thread); null when the module cannot be
// loaded, the reason then written to the debug output once.
WindowBackend *windowBackend();
// The backend if it is loaded already, else null; never loads it.
WindowBackend *loadedWindowBackend();
// The backend of an object that only it makes (a window, a surface that is not null).
WindowBackend &activeWindowBackend();
// The backend for making a window; without it, a message that names the module, then abort.
WindowBackend &requiredWindowBackend();

} // namespace platform
