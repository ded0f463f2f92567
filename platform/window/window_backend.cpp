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
std::string modulePath;
std::string loadFailure;

// The module beside the library this code is in.
std::string windowBackendModulePath() {
    std::string library = modulePathOf(reinterpret_cast<const void *>(&windowBackend));
    size_t slash = library.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return library.substr(0, slash + 1) + WINDOW_BACKEND_MODULE;
}

void loadWindowBackend() {
    modulePath = windowBackendModulePath();
    if (modulePath.empty()) {
        loadFailure = std::string("the folder of libplatform.so is unknown, so ") + WINDOW_BACKEND_MODULE +
                      " cannot be found";
        return;
    }
    // The module stays loaded for the rest of the process: surfaces and windows live until exit.
    ModuleHandle module = loadLibrary(modulePath.c_str());
    if (module == nullptr) {
        loadFailure = lastLibraryError();
        return;
    }
    auto *entry = reinterpret_cast<WindowBackendEntry *>(findSymbol(module, WINDOW_BACKEND_ENTRY));
    WindowBackend *backend = entry != nullptr ? entry() : nullptr;
    if (backend == nullptr) {
        loadFailure = modulePath + " has no " + WINDOW_BACKEND_ENTRY;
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
                 modulePath.empty() ? WINDOW_BACKEND_MODULE : modulePath.c_str(), loadFailure.c_str());
    std::abort();
}

} // namespace platform
