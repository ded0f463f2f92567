// SIGINT, SIGTERM and SIGHUP handling during playback.
#include "host/kernel/interrupt.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

constexpr int HANDLED[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> signalSeen{0};
struct sigaction previous[3];

void onInterrupt(int signal) {
    int none = 0;
    if (!signalSeen.compare_exchange_strong(none, signal)) {
        // A second signal: the default action ends the process.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

bool interrupted() {
    return signalSeen.load() != 0;
}

int interruptSignal() {
    return signalSeen.load();
}

InterruptGuard::InterruptGuard() {
    signalSeen = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; i++)
        sigaction(HANDLED[i], &action, &previous[i]);
}

InterruptGuard::~InterruptGuard() {
    for (int i = 0; i < 3; i++)
        sigaction(HANDLED[i], &previous[i], nullptr);
    signalSeen = 0;
}

} // namespace host
