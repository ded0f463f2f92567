// Starts the playback core from the window thread without ever waiting there for a song: a start
// asked for while a song plays stops that song, and begins once its playback thread has ended.
#pragma once

#include <optional>

#include "host/cli/progress_bar.h"
#include "host/playback/audio_sink.h"
#include "host/playback/playback_core.h"

namespace host {

class PlaybackStarter {
  public:
    PlaybackStarter(PlaybackCore &core, AudioSink &sink, ProgressBar &progress)
        : core(core), sink(&sink), progress(progress) {}

    // Plays the playlist from the entry (negative: from its start, as Shuffle picks it).
    void playFrom(int entry);
    // Begins a start that waited for the last playback to end; call it now and then.
    void poll();
    // Plays to another sink from the next start on; only while nothing plays (after collect).
    void setSink(AudioSink &other) { sink = &other; }
    // A playback was started at least once.
    bool everStarted() const { return started; }
    // Waits for the playback started last (when it was not waited for yet) and answers how every
    // playback of the run went, all told.
    PlaybackCore::Outcome collect();

  private:
    bool startNow(int entry);

    PlaybackCore &core;
    AudioSink *sink;
    ProgressBar &progress;
    std::optional<int> waiting; // the entry to start from once the core is free
    bool started = false;
    bool uncollected = false; // the last playback's outcome is not yet in total
    PlaybackCore::Outcome total;
};

} // namespace host
