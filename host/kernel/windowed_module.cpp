// Loading the windowed mode's module from the kernel's own folder.
#include "host/kernel/windowed_module.h"

#include "host/commands/exit_status.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/window/event_loop.h"

#include <atomic>
#include <filesystem>

namespace host {

namespace {

constexpr const char *KERNEL_FILE = "libzentil.so";
constexpr const char *MODULE_FILE = "libzentil_gui.so";

std::atomic<WindowedModeEntry> offeredEntry{nullptr};

} // namespace

void offerWindowedMode(WindowedModeEntry entry) {
    offeredEntry = entry;
}

bool windowedModeAvailable() {
    return platform::displayAvailable();
}

int runWindowedModule(WindowedParts parts, const WindowedOptions &options) {
    if (offeredEntry == nullptr) {
        // The module links the kernel as libzentil.so: only that kernel may load it, or the
        // process would hold two kernels.
        std::filesystem::path kernel = platform::modulePathOf(&offeredEntry);
        if (kernel.filename() != KERNEL_FILE) {
            parts.console.error("the window cannot open: this program was built without the windowed mode");
            return EXIT_FAILED;
        }
        // The module stays loaded to the end of the process, as the window system it brings does.
        if (platform::loadLibraryBeside(&offeredEntry, MODULE_FILE) == nullptr) {
            parts.console.error("the window cannot open: " + platform::lastLibraryError());
            return EXIT_FAILED;
        }
    }
    WindowedModeEntry entry = offeredEntry;
    if (entry == nullptr) {
        parts.console.error(std::string("the window cannot open: ") + MODULE_FILE +
                            " does not offer the windowed mode");
        return EXIT_FAILED;
    }
    return entry(std::move(parts), options);
}

} // namespace host
