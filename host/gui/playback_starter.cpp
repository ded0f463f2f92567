/*
 * Defers a start until the core reports status 0: playFrom either starts at once or stores the
 * entry and asks the core to stop, and poll starts the stored entry later. Each start first
 * collects the previous outcome, so that it enters the total once.
 */
#include "host/gui/playback_starter.h"

namespace host {

void PlaybackStarter::playFrom(int entry) {
    if (core.status() == 0) {
        startNow(entry);
        return;
    }
    // Another request made before the core has stopped replaces this one.
    waiting = entry;
    core.stop();
}

void PlaybackStarter::poll() {
    if (!waiting || core.status() != 0)
        return;
    int entry = *waiting;
    waiting.reset();
    startNow(entry);
}

bool PlaybackStarter::startNow(int entry) {
    // The playback thread has ended or is ending (the core stopped): joining it is brief.
    collect();
    bool begun = core.start(*sink, progress, entry);
    started = started || begun;
    uncollected = begun;
    return begun;
}

PlaybackCore::Outcome PlaybackStarter::collect() {
    PlaybackCore::Outcome last = core.wait();
    if (uncollected) {
        uncollected = false;
        total.played += last.played;
        total.failed += last.failed;
        total.cutShort += last.cutShort;
        total.sinkFailed = total.sinkFailed || last.sinkFailed;
    }
    return total;
}

} // namespace host
