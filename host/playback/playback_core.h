// The playback core (service `cadm`): plays the playlist on a playback thread, pulling blocks from
// the converter that accepts each file and handing them to the audio sink, and answers the core
// messages components send (tokens, buttons, status, playstring, position, seek, volume, filter).
//
// Threads: the controlling thread (the host's main thread) calls start, stop and wait; it never
// blocks while a song plays unless it calls wait. The playback thread runs the converter and the
// sink. Buttons, seeks, volume and the core messages may arrive from any thread: the play state
// is under stateLock, the converter's callback under converterLock, positions and volume are
// atomics.
#pragma once

#include "host/api/file_types.h"
#include "host/api/host_cfg_item.h"
#include "host/api/service_instance.h"
#include "host/api/service_registry.h"
#include "host/api/text_pool.h"
#include "host/cli/console.h"
#include "host/cli/progress_bar.h"
#include "host/playback/audio_sink.h"
#include "host/playback/chunk_list.h"
#include "host/playback/playlist.h"
#include "host/playback/track_info.h"
#include "host/store/settings_store.h"
#include "platform/messagebox/message_box.h"
#include "runtime/dispatchable.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace host {

class PlaybackCore : public Dispatchable {
  public:
    struct Parts {
        ServiceRegistry &services;
        Playlist &playlist;
        FileTypes &fileTypes;
        TextPool &texts;
        SettingsStore &settings;
        Console &console;
        HostCfgItem *playlistOptions; // "Shuffle" and "Repeat"; may be null
    };
    explicit PlaybackCore(Parts parts);
    // Stops a playback still running and waits for its thread.
    virtual ~PlaybackCore();

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    struct Outcome {
        int played = 0;          // songs that ran to their end or were left by a button
        int failed = 0;          // entries that could not be played
        int cutShort = 0;        // songs the converter ended early as damaged (not played)
        bool sinkFailed = false; // the output stopped taking audio; playback was ended
    };
    // Starts playing the playlist to the sink on the playback thread and returns at once: from the
    // entry at firstEntry, or with a negative one from the playlist's start (Shuffle picks it).
    // False when a playback is already running or not yet waited for, or firstEntry names no
    // entry. Sink and progress must outlive the playback (until wait returns).
    bool start(AudioSink &sink, ProgressBar &progress, int firstEntry = -1);
    // Asks a running playback to end (as the stop button does); returns at once.
    void stop();
    // Waits for the playback started last to end and answers how it went.
    Outcome wait();
    // start, then wait.
    Outcome play(AudioSink &sink, ProgressBar &progress);

    // The first converter factory whose service accepts the file; nullptr when none does.
    Dispatchable *findConverter(const std::string &path);
    // The first converter instance that accepts the file (and its factory); empty when none does.
    ServiceInstance acceptingConverter(const std::string &path, Dispatchable **factory = nullptr);
    // Converter instances kept for the songs of one listing, one per factory, so describing many
    // songs builds no converter per song. They are given back when this goes, which must be
    // before the components are unloaded.
    struct InfoConverters {
        std::vector<std::pair<Dispatchable *, ServiceInstance>> instances;
    };
    // Asks the accepting converter instance for the song's information; false when no converter accepts
    // the file (`accepted` tells whether getInfos answered 1). With kept, its instances are used
    // and new ones added to it.
    bool readInfo(const std::string &path, TrackInfo &info, bool &answered, InfoConverters *kept = nullptr);

    // A problem met while playing: with an entry (empty: with the playback as a whole), and
    // whether it ended the playback (the output failed).
    struct Problem {
        std::string entry;
        std::string text;
        bool endsPlayback = false;
    };
    // Hears of each problem on the playback thread, besides the console's message. Set it while
    // nothing plays.
    void setProblemListener(std::function<void(const Problem &)> listener);

    // Takes the volume kept by an earlier run; called once the settings are loaded.
    void restoreVolume();

    int status() const;
    int volume() const;
    void pressButton(int button);
    // Asks the converter to seek; true when it accepted.
    bool seek(int milliseconds);
    int positionMs() const;

  private:
    enum class Command { none, previous, next, stop };
    enum class SongEnd { finished, failed, cutShort, command, sinkFailed };

    void run(AudioSink &sink, ProgressBar &progress, int firstEntry, Outcome &outcome);
    SongEnd playEntry(const std::string &entry, AudioSink &sink, ProgressBar &progress);
    // The core is paused (a converter may pause it, for instance when its device fails).
    bool pausedNow();
    // A button (stop, next, previous) waits to be taken.
    bool commandPending();
    // Tells the console and the problem listener.
    void report(const Problem &problem);
    void report(const std::string &entry, const std::string &text);
    bool option(const char *name) const;
    // Notes a converter's "Playback problem" box shown while its song plays on the playback thread.
    static void observeMessageBox(const char *text, const char *caption, unsigned flags, void *context);

    Parts parts;

    // Owned by the controlling thread; the outcome is written by the playback thread only, and
    // read after the join.
    std::thread playbackThread;
    Outcome lastOutcome;
    // The message-box observer that was installed before this playback's.
    platform::MessageBoxObserver previousObserver = nullptr;
    void *previousObserverContext = nullptr;
    // Set (on the playback thread) when the converter reports the playing song damaged.
    std::atomic<bool> songDamaged{false};
    // Set by the playback thread itself as it begins (the thread object is the controller's).
    std::atomic<std::thread::id> playbackThreadId{};

    mutable std::mutex stateLock;
    std::condition_variable changed;
    bool playing = false;
    bool paused = false;
    Command command = Command::none;
    std::string currentEntry;
    std::set<int32_t> tokens;
    int32_t nextToken = 1;
    std::atomic<int> volumeLevel{255};

    // Held while the converter's callback is current, so a seek never reaches a released converter.
    std::mutex converterLock;
    Dispatchable *coreCallback = nullptr;

    std::atomic<long> positionBaseMs{0};
    std::atomic<long long> framesSinceSeek{0};
    std::atomic<int> sampleRate{0};
    std::atomic<long> converterPositionMs{-1};
    std::function<void(const Problem &)> problemListener;
    // A seek was taken since the playback thread last handed audio over.
    std::atomic<bool> seekPending{false};
};

} // namespace host
