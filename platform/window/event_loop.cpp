// The event loop of the window system module. Until a run starts it, the module stays unloaded
// and the loop answers as one that does not run.
#include "platform/window/event_loop.h"

#include <cstdlib>

#include "platform/window/window_backend.h"

namespace platform {

namespace {

// The backend while it is loaded and its loop runs.
WindowBackend *runningBackend() {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr && backend->eventLoopRunning() ? backend : nullptr;
}

} // namespace

bool displayAvailable() {
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && value[0] != 0)
            return true;
    }
    return false;
}

bool initEventLoop() {
    if (runningBackend() != nullptr)
        return true;
    // The window system gives up the whole process when it cannot reach a display; ask first.
    if (!displayAvailable())
        return false;
    WindowBackend *backend = windowBackend();
    return backend != nullptr && backend->initEventLoop();
}

bool eventLoopRunning() {
    return runningBackend() != nullptr;
}

bool onEventLoopThread() {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr && backend->onEventLoopThread();
}

int runEventLoop() {
    WindowBackend *backend = loadedWindowBackend();
    return backend != nullptr ? backend->runEventLoop() : 0;
}

void quitEventLoop(int code) {
    if (WindowBackend *backend = loadedWindowBackend())
        backend->quitEventLoop(code);
}

void processPendingEvents() {
    if (WindowBackend *backend = loadedWindowBackend())
        backend->processPendingEvents();
}

void processEventsFor(int milliseconds) {
    if (WindowBackend *backend = loadedWindowBackend())
        backend->processEventsFor(milliseconds);
}

void postToEventLoop(std::function<void()> call) {
    if (WindowBackend *backend = loadedWindowBackend())
        backend->postToEventLoop(std::move(call));
}

void shutdownEventLoop() {
    if (WindowBackend *backend = loadedWindowBackend())
        backend->shutdownEventLoop();
}

} // namespace platform
