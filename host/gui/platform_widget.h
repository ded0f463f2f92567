// The Qt widget behind a platform window, so that the host's own Qt windows (docks, toolbars)
// can hold platform windows. Only the host's windowed mode, which links Qt, uses it.
#pragma once

#include <QWidget>

#include "platform/window/window.h"

namespace host {

QWidget *widgetOf(const platform::Window &window);

} // namespace host
