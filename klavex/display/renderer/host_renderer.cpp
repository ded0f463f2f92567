/*
 * Runs a draw loop on its own thread: wait out the refresh, let the derived renderer draw a frame,
 * then sleep until the redraw event is set. Frames are composed in the back surface and copied to
 * the primary surface of a child host window. The surface lock guards the surfaces between the
 * draw thread's frames and resizing, losing or releasing them from outside, while atomic flags
 * carry the stop request and whether a frame has been shown. openIn() comes before startDrawing(),
 * and stopDrawing() must be called without the surface lock held.
 */
#include "klavex/display/renderer/host_renderer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "klavex/display/renderer/pixel_format.h"
#include "platform/messagebox/message_box.h"
#include "platform/window/event_loop.h"

namespace {

// Makes a surface of the given size and depth, or says why there is none.
RenderResult createSurface(RendererSurface &surface, int width, int height, int bitsPerPixel) {
    surface.lost = false;
    if (width < 1 || height < 1)
        return RenderResult::invalidParams;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return RenderResult::invalidPixelFormat;
    surface.pixels = platform::Surface(width, height, bitsPerPixel);
    return surface.exists() ? RenderResult::ok : RenderResult::outOfMemory;
}

} // namespace

DdHostRenderer::DdHostRenderer(std::mutex &surfaceLock, platform::Event &redrawEvent, platform::Clock &clock)
    : surfaceLock(surfaceLock), redraw(redrawEvent), clock(clock) {}

DdHostRenderer::~DdHostRenderer() {
    stopDrawing();
    // A derived renderer has released its own surfaces already; what is left goes here.
    primary.reset();
    host.reset();
}

int DdHostRenderer::displayBits() {
    const char *value = std::getenv("STUDIO_DISPLAY_BITS");
    // Text that is not a number becomes 0 through atoi, a depth initDirectDraw() refuses.
    return value != nullptr && *value != '\0' ? std::atoi(value) : 32;
}

bool DdHostRenderer::createHostWindow(platform::Window &parent, const char *className) {
    if (!platform::eventLoopRunning())
        return false;
    platform::WindowOptions options;
    options.parent = &parent;
    options.className = className;
    options.caption = "Child";
    options.rect = {5, 15, 5 + 200, 15 + 200};
    options.visible = true;
    host = std::make_unique<platform::Window>(options, static_cast<platform::WindowProcedure *>(this));
    host->updateNow();
    return true;
}

bool DdHostRenderer::initDirectDraw() {
    if (reportDirectDrawError(platform::eventLoopRunning() ? RenderResult::ok : RenderResult::notInitialized,
                              "DirectDrawCreate failed"))
        return false;
    if (reportDirectDrawError(host != nullptr ? RenderResult::ok : RenderResult::invalidParams,
                              "SetCooperativeLevel windowed"))
        return false;
    const int depth = displayBits();
    if (reportDirectDrawError(depth == 16 || depth == 24 || depth == 32 ? RenderResult::ok
                                                                        : RenderResult::invalidPixelFormat,
                              "Create primary surface"))
        return false;
    {
        std::lock_guard<std::mutex> guard(surfaceLock);
        primaryBits = depth;
        primaryLost = false;
        primary = std::make_unique<platform::PrimarySurface>(*host, 1, 1, depth);
    }
    // Called after the guarded block has ended, because resizeSurfaces() takes the same
    // non-recursive mutex itself and would deadlock inside it.
    resizeSurfaces(10, 10);
    return true;
}

bool DdHostRenderer::openIn(platform::Window *parent, const char *className) {
    const char *failure = nullptr;
    if (parent == nullptr || !createHostWindow(*parent, className))
        failure = "Couldn't create DirectDraw host window";
    else if (!initDirectDraw())
        failure = "Failed to initialize DirectDraw";
    if (failure != nullptr)
        platform::showMessageBox(failure, "Error", platform::MESSAGEBOX_OK | platform::MESSAGEBOX_ICONERROR);
    return failure == nullptr;
}

void DdHostRenderer::resizeToClient(const platform::Rect &client) {
    // A client rectangle from 0, 0 to 800, 80 gives surfaces of 801 x 81; presentBackBuffer()
    // leaves the extra column and row out and shows 800 x 80.
    resizeSurfaces(client.right - client.left + 1, client.bottom - client.top + 1);
    redraw.set();
}

void DdHostRenderer::startDrawing() {
    // Assigning to a thread object that is still joinable ends the program, so a second call does
    // nothing.
    if (drawThread.joinable())
        return;
    running = true;
    drawThread = std::thread([this] { drawThreadLoop(); });
}

void DdHostRenderer::stopDrawing() {
    running = false;
    // Joinability decides here, not the flag: clearRunningFlag() or the host window's destruction
    // may have cleared the flag while the thread still sleeps on the event and has to be woken
    // before the join.
    if (drawThread.joinable()) {
        redraw.set();
        drawThread.join();
    }
}

void DdHostRenderer::drawThreadLoop() {
    while (running.load()) {
        waitForRefresh();
        if (running.load())
            renderFrame();
        // Waiting at the end lets the first frame be drawn without a request. With the console's
        // auto-reset event, requests made during a frame merge into one further frame.
        redraw.wait();
    }
}

// In place of waiting for the vertical blank: no two frames less than one refresh apart.
void DdHostRenderer::waitForRefresh() {
    // A clock that does not run by itself gets no pacing, since a real sleep is not what moves it
    // on.
    if (!clock.runsByItself())
        return;
    const int64_t now = clock.nowMicroseconds();
    // With the last frame at 100000 and now at 105000, the thread sleeps 116667 - 105000 = 11667
    // microseconds. The framesDrawn test spares the first frame, when the stored time is still
    // just its initial 0.
    if (framesDrawn > 0 && now < lastFrameMicroseconds + REFRESH_MICROSECONDS)
        std::this_thread::sleep_for(
            std::chrono::microseconds(lastFrameMicroseconds + REFRESH_MICROSECONDS - now));
    lastFrameMicroseconds = clock.nowMicroseconds();
    framesDrawn++;
}

void DdHostRenderer::release() {
    // The thread is joined before the lock is taken: renderFrame() needs that lock, so joining
    // while holding it could wait forever.
    stopDrawing();
    std::lock_guard<std::mutex> guard(surfaceLock);
    primary.reset();
    releaseBackSurface();
    releaseOwnSurfaces();
    host.reset();
}

void DdHostRenderer::loseSurfaces() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    primaryLost = primary != nullptr;
    // A back surface that was never made is not marked lost, so restoreLostSurfaces() does not try
    // to create one without a size.
    back.lost = back.exists();
    if (back.lost)
        back.pixels.fill({0, 0, 0, 255});
    loseOwnSurfaces();
}

platform::Surface DdHostRenderer::presentedFrame() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    return primary != nullptr ? primary->presentedFrame() : platform::Surface();
}

int DdHostRenderer::bitCount() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    return bits;
}

platform::Size DdHostRenderer::backSurfaceSize() {
    std::lock_guard<std::mutex> guard(surfaceLock);
    return {backWidth, backHeight};
}

bool DdHostRenderer::recreateBackSurface(int width, int height) {
    releaseBackSurface();
    if (reportDirectDrawError(createSurface(back, width, height, primaryBits), "Create back surface"))
        return false;
    backWidth = width;
    backHeight = height;
    platform::LockedPixels pixels = back.pixels.lock();
    if (reportDirectDrawError(pixels.pixels != nullptr ? RenderResult::ok : RenderResult::cantLockSurface,
                              "Lock back buffer failed"))
        return false;
    // The depth is measured from the locked pixels, and the primary surface's back buffer below is
    // made with it, so the copy in presentBackBuffer() works between surfaces of equal depth.
    bits = pixels.bitsPerPixel;
    back.pixels.unlock();
    // The primary surface shows the back surface's client part, one pixel narrower and lower.
    if (primary != nullptr)
        primary->backBuffer() = platform::Surface(std::max(1, width - 1), std::max(1, height - 1), bits);
    return true;
}

void DdHostRenderer::releaseBackSurface() {
    back = RendererSurface{};
}

void DdHostRenderer::moveHostWindow() {
    if (host == nullptr || host->parent() == nullptr)
        return;
    host->setRect(host->parent()->clientRect());
    host->invalidate();
}

bool DdHostRenderer::restoreLostSurfaces() {
    const bool lost = primaryLost || back.lost;
    primaryLost = false;
    // Size and depth are read from the lost surface before createSurface() replaces it;
    // createSurface() also clears the lost mark.
    if (back.lost)
        createSurface(back, back.pixels.width(), back.pixels.height(), back.pixels.bitsPerPixel());
    restoreOwnSurfaces();
    return lost;
}

bool DdHostRenderer::fillBack(const platform::Rect &rect, uint32_t value) {
    return !reportDirectDrawError(
        back.lost ? RenderResult::surfaceLost : colourFill(back.pixels, rect, value), "Blt failure");
}

bool DdHostRenderer::presentBackBuffer() {
    const platform::Rect shown{0, 0, backWidth - 1, backHeight - 1};
    RenderResult result = RenderResult::ok;
    if (back.lost || primaryLost)
        result = RenderResult::surfaceLost;
    else if (primary == nullptr)
        result = RenderResult::invalidObject;
    else if ((result = copyPixels(primary->backBuffer(), {0, 0}, back.pixels, shown)) == RenderResult::ok) {
        primary->present();
        // From now on a paint event no longer asks for a frame.
        framePresented = true;
    }
    return !reportDirectDrawError(result, "DDFlip blt failure");
}

void DdHostRenderer::windowEvent(platform::Window &, const platform::WindowEvent &event) {
    switch (event.type) {
    case platform::WindowEventType::paint:
        // The window shows the frame presented last; a repaint draws nothing again. Before the
        // first frame it asks the draw thread for one.
        if (running.load() && !framePresented.load())
            redraw.set();
        break;
    case platform::WindowEventType::destroy:
        // This changes just the flag: the thread may stay asleep on the event until stopDrawing()
        // wakes and joins it.
        running = false;
        break;
    default:
        break;
    }
}
