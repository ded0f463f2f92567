// The windowed mode is a module of its own beside the kernel, libzentil_gui.so: only a run that
// opens the window loads it, and with it the window system, so runs on the command line start
// without Qt.
#pragma once

#include "host/gui/windowed_mode.h"

namespace host {

using WindowedModeEntry = int (*)(WindowedParts parts, const WindowedOptions &options);

// The windowed mode offers itself here when its module is loaded, or at start-up in a program that
// has it linked in (the tests).
void offerWindowedMode(WindowedModeEntry entry);

// True when windows can be shown (a display, or QT_QPA_PLATFORM).
bool windowedModeAvailable();

// Runs the windowed mode, loading its module first when it is not in the process yet; without it,
// says why on the console and answers 1.
int runWindowedModule(WindowedParts parts, const WindowedOptions &options);

} // namespace host
