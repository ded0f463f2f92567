// Ctrl+C, a termination request or a closed terminal while playing: the first such signal ends
// playback cleanly (so an output file is closed whole), a second one ends the program at once.
#pragma once

namespace host {

// True once SIGINT, SIGTERM or SIGHUP arrived while an InterruptGuard was alive.
bool interrupted();
// The first of those signals that arrived; 0 when none did.
int interruptSignal();

class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;
};

} // namespace host
