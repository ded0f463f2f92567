#include "host/gui/playback_starter.h"

namespace host {

void PlaybackStarter::playFrom(int entry) {
    if (core.status() == 0) {
        startNow(entry);
        return;
    }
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
    core.wait();
    bool begun = core.start(sink, progress, entry);
    started = started || begun;
    return begun;
}

} // namespace host
