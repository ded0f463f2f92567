// The window system's event loop. One thread (the one that calls initEventLoop) owns every
// window and surface drawing on screen; other threads reach it only through postToEventLoop and
// the calls documented as safe from any thread.
#pragma once

#include <functional>

#include "platform/platform_api.h"

namespace platform {

// Whether there is a display to open windows on: QT_QPA_PLATFORM (for instance "offscreen"),
// DISPLAY or WAYLAND_DISPLAY is set. Asks nothing of the window system, which stays unloaded.
PLATFORM_API bool displayAvailable();
// Starts the window system on the calling thread; true when it runs (also when it already ran).
// False, with nothing started, when there is no display to open (displayAvailable).
PLATFORM_API bool initEventLoop();
// True between a successful initEventLoop and shutdownEventLoop.
PLATFORM_API bool eventLoopRunning();
// True on the thread that started the event loop.
PLATFORM_API bool onEventLoopThread();
// Runs the loop until quitEventLoop; answers the code given there.
PLATFORM_API int runEventLoop();
// Makes runEventLoop return code; safe from any thread.
PLATFORM_API void quitEventLoop(int code = 0);
// Handles every event that is due now (posted calls, timers, repaints) and returns. For tests
// and for loops that do their own waiting.
PLATFORM_API void processPendingEvents();
// Handles events for about milliseconds, then returns.
PLATFORM_API void processEventsFor(int milliseconds);
// Runs call on the event-loop thread, later; safe from any thread. Dropped when no loop runs.
PLATFORM_API void postToEventLoop(std::function<void()> call);
// Destroys the window system. Every window must be gone.
PLATFORM_API void shutdownEventLoop();

} // namespace platform
