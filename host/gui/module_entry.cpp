// The windowed mode's offer to the kernel, made when its module libzentil_gui.so is loaded, or at
// start-up in a program that links the windowed mode in.
#include "host/gui/windowed_mode.h"
#include "host/kernel/windowed_module.h"

namespace host {

namespace {

[[maybe_unused]] const bool offered = (offerWindowedMode(runWindowedMode), true);

} // namespace

} // namespace host
