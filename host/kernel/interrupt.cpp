// SIGINT and SIGTERM handling during playback.
#include "host/kernel/interrupt.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

std::atomic<bool> interruptSeen{false};
struct sigaction previousInterrupt, previousTerminate;

void onInterrupt(int signal) {
    if (interruptSeen.exchange(true)) {
        // A second interrupt: the default action ends the process.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

bool interrupted() {
    return interruptSeen.load();
}

InterruptGuard::InterruptGuard() {
    interruptSeen = false;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    interruptSeen = false;
}

} // namespace host
