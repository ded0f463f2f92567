// The Qt module's one export: the window backend libplatform.so asks for when it loads the module.
#include "platform/window/qt_window_backend.h"

namespace {

// Trivially destroyed: windows and surfaces that outlive static destruction still reach it.
platform::QtWindowBackend qtWindowBackend;

} // namespace

extern "C" __attribute__((visibility("default"))) platform::WindowBackend *platform_window_backend() {
    return &qtWindowBackend;
}
