// DdHostRenderer: draws a window's picture on a thread of its own. It places a child "host
// window" inside the window, keeps a back surface of the window's client size in the display's
// pixel format, and hands each finished frame to the host window's primary surface.
//
// The console and the roll view each derive one: they size their own surfaces and rectangles in
// resizeSurfaces and draw a frame in renderFrame, both under the surface lock. The draw thread
// renders whenever the redraw event is set, at most once per display refresh (about 60 frames a
// second on the platform clock); a repaint of the host window shows the frame presented last and
// draws nothing itself, so every frame is drawn once. A failed step is
// written to the debugger output as "<step> (<error name>)" and the frame or resize given up; a
// lost surface is restored before the next frame.
//
// The display's depth is 32 bits unless STUDIO_DISPLAY_BITS names another (16 or 24; any other
// value is a depth no surface can have, and initialisation fails).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "klavex/display/renderer/render_result.h"
#include "platform/surface/primary_surface.h"
#include "platform/surface/surface.h"
#include "platform/timer/clock.h"
#include "platform/timer/event.h"
#include "platform/window/window.h"

// A surface that the display may take away: a lost surface keeps its size and depth but no
// pixels worth keeping until it is restored.
struct RendererSurface {
    platform::Surface pixels;
    bool lost = false;
    bool exists() const { return !pixels.isNull(); }
};

class DdHostRenderer : private platform::WindowProcedure {
  public:
    static constexpr int REFRESH_MICROSECONDS = 16667; // one display refresh at 60 Hz

    DdHostRenderer(std::mutex &surfaceLock, platform::Event &redrawEvent,
                   platform::Clock &clock = platform::systemClock());
    // A derived renderer calls release() in its own destructor, so that no frame runs while its
    // part is gone.
    virtual ~DdHostRenderer();
    DdHostRenderer(const DdHostRenderer &) = delete;
    DdHostRenderer &operator=(const DdHostRenderer &) = delete;

    // Makes the host window: a visible child "Child" of parent at (5, 15), 200 x 200. False when
    // it cannot be made.
    bool createHostWindow(platform::Window &parent, const char *className);
    // Connects to the window system, makes the primary surface for the host window and sizes the
    // surfaces to 10 x 10. False, after reporting the step, on the first failure.
    bool initDirectDraw();
    // Both steps for a window's initialisation: the host window, then the surfaces. A failure
    // shows its box ("Couldn't create DirectDraw host window", "Failed to initialize DirectDraw",
    // caption "Error") and answers false.
    bool openIn(platform::Window *parent, const char *className);
    // Sizes the surfaces for a client rectangle and asks for a frame.
    void resizeToClient(const platform::Rect &client);
    // Sizes the surfaces for a client area of width x height (right - left + 1 and bottom - top
    // + 1 of the client rectangle), under the surface lock.
    virtual void resizeSurfaces(int width, int height) = 0;
    // Draws one frame under the surface lock and presents it through the primary surface.
    virtual void renderFrame() = 0;

    // Sets the running flag and starts the draw thread.
    void startDrawing();
    // Clears the running flag, wakes the draw thread and waits for it to end.
    void stopDrawing();
    bool isRunning() const { return running.load(); }
    void clearRunningFlag() { running = false; }

    // Releases the primary surface, the back surface, the derived renderer's surfaces and the
    // host window, in that order (window thread).
    void release();

    // What a change of display mode does: every surface's pixels are gone until restored.
    void loseSurfaces();

    platform::Window *hostWindow() const { return host.get(); }
    // The frame the draw thread presented last (a copy); null before the first.
    platform::Surface presentedFrame();
    int bitCount();
    platform::Size backSurfaceSize();
    // The display depth initDirectDraw gives the primary surface.
    static int displayBits();

  protected:
    // --- For the derived renderers, under the surface lock ---
    // Replaces the back surface with one of width x height at the display's depth and measures
    // its bit count. Reports "Create back surface" or "Lock back buffer failed".
    bool recreateBackSurface(int width, int height);
    void releaseBackSurface();
    // Moves the host window over the window's client area (repainting).
    void moveHostWindow();
    // Restores each lost surface: primary and back here, the rest in restoreOwnSurfaces. True
    // when the primary or the back surface had been lost.
    bool restoreLostSurfaces();
    virtual void restoreOwnSurfaces() {}
    virtual void releaseOwnSurfaces() {}
    virtual void loseOwnSurfaces() {}
    // A colour fill of the back surface; reports "Blt failure".
    bool fillBack(const platform::Rect &rect, uint32_t value);
    // Shows the back surface (0, 0, width - 1, height - 1); reports "DDFlip blt failure".
    bool presentBackBuffer();

    std::mutex &surfaceLock;
    RendererSurface back;
    int bits = 24;
    int backWidth = 100;
    int backHeight = 100;

  private:
    void windowEvent(platform::Window &window, const platform::WindowEvent &event) override;
    void drawThreadLoop();
    void waitForRefresh();

    platform::Event &redraw;
    platform::Clock &clock;
    std::unique_ptr<platform::Window> host;
    std::unique_ptr<platform::PrimarySurface> primary;
    bool primaryLost = false;
    int primaryBits = 0;
    std::atomic<bool> running{false};
    std::thread drawThread;
    // The draw thread's pacing.
    int64_t lastFrameMicroseconds = 0;
    int64_t framesDrawn = 0;
    std::atomic<bool> framePresented{false};
};
