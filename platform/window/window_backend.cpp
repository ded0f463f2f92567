// Loads the window system module from the folder of libplatform.so, by its full path, the first
// time a run needs windows or surfaces.
#include "platform/window/window_backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/debugoutput/debug_output.h"
#include "platform/dynlib/dynamic_library.h"

namespace platform {

namespace {

std::atomic<WindowBackend *> loadedBackend{nullptr};
std::once_flag loadOnce;
std::string loadFailure;

void loadWindowBackend() {
    // The module stays loaded for the rest of the process: surfaces and windows live until exit.
    ModuleHandle module =
        loadLibraryBeside(reinterpret_cast<const void *>(&windowBackend), WINDOW_BACKEND_MODULE);
    if (module == nullptr) {
        loadFailure = lastLibraryError();
        return;
    }
    auto *entry = reinterpret_cast<WindowBackendEntry *>(findSymbol(module, WINDOW_BACKEND_ENTRY));
    WindowBackend *backend = entry != nullptr ? entry() : nullptr;
    if (backend == nullptr) {
        loadFailure = std::string(WINDOW_BACKEND_MODULE) + " has no " + WINDOW_BACKEND_ENTRY;
        return;
    }
    loadedBackend.store(backend, std::memory_order_release);
}

} // namespace

WindowBackend *windowBackend() {
    std::call_once(loadOnce, [] {
        loadWindowBackend();
        if (loadedBackend.load(std::memory_order_relaxed) == nullptr)
            debugOutput(("platform: no window system, as the window system module cannot be loaded: " +
                         loadFailure + "\n")
                            .c_str());
    });
    return loadedBackend.load(std::memory_order_acquire);
}

WindowBackend *loadedWindowBackend() {
    return loadedBackend.load(std::memory_order_acquire);
}

WindowBackend &activeWindowBackend() {
    return *loadedBackend.load(std::memory_order_acquire);
}

WindowBackend &requiredWindowBackend() {
    if (WindowBackend *backend = windowBackend())
        return *backend;
    std::fprintf(stderr, "platform: a window was made without the window system: %s cannot be loaded (%s)\n",
                 WINDOW_BACKEND_MODULE, loadFailure.c_str());
    std::abort();
}

} // namespace platform
