// Ctrl+C while playing: the first interrupt ends playback cleanly (so an output file is closed
// whole), a second one ends the program at once.
#pragma once

namespace host {

// True once an interrupt arrived while an InterruptGuard was alive.
bool interrupted();

class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;
};

} // namespace host
