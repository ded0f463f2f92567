/*
 * Reads a platform window's native handle as a QWidget pointer, without checking its type.
 */
#include "host/gui/platform_widget.h"

namespace host {

QWidget *widgetOf(const platform::Window &window) {
    return static_cast<QWidget *>(window.nativeHandle());
}

} // namespace host
