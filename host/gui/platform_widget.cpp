#include "host/gui/platform_widget.h"

#include "platform/window/qt_window_state.h"

namespace host {

QWidget *widgetOf(const platform::Window &window) {
    return window.state().widget.data();
}

} // namespace host
