// The playback loop and the core messages.
#include "host/playback/playback_core.h"

#include "host/api/service_instance.h"
#include "host/cli/terminal_text.h"
#include "host/kernel/interrupt.h"
#include "host/playback/sample_convert.h"
#include "host/playback/song_file_check.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace host {

namespace {

// The token the host's own playback uses; always valid, never freed.
constexpr int32_t MAIN_TOKEN = 0;
// restoreVolume reads under this key what the setVolume message stores; a change on one side alone
// would lose the kept volume.
constexpr const char *VOLUME_KEY = "Playback core/volume";

// Walks the playlist by index until entry() runs out, so no count is taken that an edit from
// another thread could outdate. An empty playlist answers true. With entries A, B, A and the names
// {A, B} the answer is true, since duplicates share one name.
bool everyEntryIn(const Playlist &playlist, const std::set<std::string> &names) {
    for (int index = 0;; index++) {
        std::optional<std::string> entry = playlist.entry(index);
        if (!entry)
            return true;
        if (names.count(*entry) == 0)
            return false;
    }
}

} // namespace

PlaybackCore::PlaybackCore(Parts parts) : parts(parts) {}

// stop only leaves a command and wait does the join. Both are needed, because destroying a
// std::thread that is still joinable terminates the program. With nothing playing both fall
// through.
PlaybackCore::~PlaybackCore() {
    stop();
    wait();
}

void PlaybackCore::restoreVolume() {
    if (auto stored = parts.settings.get(SettingsSection::privateConfiguration, VOLUME_KEY)) {
        int value = std::atoi(stored->c_str());
        // Brings a stored value into 0..255, as setVolume does: "300" becomes 255 and "-5" becomes
        // 0.
        volumeLevel = value < 0 ? 0 : value > 255 ? 255 : value;
    }
}

// Without playlist options both Shuffle and Repeat count as off. run asks again at each change of
// song, so a switch made while playing counts from the next change on.
bool PlaybackCore::option(const char *name) const {
    return parts.playlistOptions != nullptr && parts.playlistOptions->integerValue(name) != 0;
}

// Asks the conv factories in the registry's order, so the first one to accept wins. The instance
// that said yes is handed to the caller, and factoryFound is written only on success.
ServiceInstance PlaybackCore::acceptingConverter(const std::string &path, Dispatchable **factoryFound) {
    for (int32_t index = 0;; index++) {
        Dispatchable *factory = parts.services.enumerate(ServiceType::conv, index);
        if (factory == nullptr)
            return {};
        ServiceInstance instance(parts.services, factory);
        // A factory that gives no instance is passed over, so that it does not hide the converters
        // after it.
        if (!instance)
            continue;
        if (dispatchCall<int32_t>(instance.get(), ConverterCode::canConvertFrom, 0,
                                  static_cast<Dispatchable *>(nullptr), path.c_str(), int32_t{0}) != 0) {
            if (factoryFound != nullptr)
                *factoryFound = factory;
            return instance;
        }
    }
}

Dispatchable *PlaybackCore::findConverter(const std::string &path) {
    Dispatchable *factory = nullptr;
    // The instance returned here is a temporary that ends with this statement; just the factory
    // outlives the call, and playEntry makes its own instance from it.
    acceptingConverter(path, &factory);
    return factory;
}

// The return value says whether a converter accepted the file, answered whether it also gave the
// information. True with answered false therefore means an accepted file that could not be
// described.
bool PlaybackCore::readInfo(const std::string &path, TrackInfo &info, bool &answered, InfoConverters *kept) {
    answered = false;
    Dispatchable *converter = nullptr;
    // The converter that accepted the file answers for it: one converter per song, not two.
    ServiceInstance instance;
    if (kept == nullptr) {
        instance = acceptingConverter(path);
        converter = instance.get();
    } else {
        // The same search as in acceptingConverter, but over the kept instances. The loop ends at
        // the first converter that accepts or when the factories run out.
        for (int32_t index = 0; converter == nullptr; index++) {
            Dispatchable *factory = parts.services.enumerate(ServiceType::conv, index);
            if (factory == nullptr)
                break;
            auto found = std::find_if(kept->instances.begin(), kept->instances.end(),
                                      [factory](const auto &entry) { return entry.first == factory; });
            // An instance that could not be made is kept as well, as an empty one, so that later
            // songs of the listing do not try that factory again.
            if (found == kept->instances.end())
                found = kept->instances.emplace(kept->instances.end(), factory,
                                                ServiceInstance(parts.services, factory));
            Dispatchable *candidate = found->second.get();
            if (candidate != nullptr &&
                dispatchCall<int32_t>(candidate, ConverterCode::canConvertFrom, 0,
                                      static_cast<Dispatchable *>(nullptr), path.c_str(), int32_t{0}) != 0)
                converter = candidate;
        }
    }
    if (converter == nullptr)
        return false;
    answered =
        dispatchCall<int32_t>(converter, ConverterCode::getInfos, 0, static_cast<Dispatchable *>(&info)) == 1;
    return true;
}

bool PlaybackCore::start(AudioSink &sink, ProgressBar &progress, int firstEntry) {
    // The thread stays joinable after its song loop has ended, until wait joins it. A second start
    // without a wait in between is therefore refused, which also keeps lastOutcome from being
    // overwritten unread.
    if (playbackThread.joinable() || (firstEntry >= 0 && !parts.playlist.entry(firstEntry)))
        return false;
    {
        // Playing from here on, so a button pressed before the thread runs is not lost.
        std::lock_guard<std::mutex> guard(stateLock);
        playing = true;
        paused = false;
        // A button pressed just as the previous playback was ending may have left its command
        // behind; it must not act on this one.
        command = Command::none;
    }
    lastOutcome = Outcome{};
    // Installed before the thread exists, so that a box shown by the very first converter is
    // already seen. wait puts the former observer back.
    previousObserver = platform::setMessageBoxObserver(observeMessageBox, this, &previousObserverContext);
    playbackThread =
        std::thread([this, &sink, &progress, firstEntry] { run(sink, progress, firstEntry, lastOutcome); });
    return true;
}

// A box marks the song damaged only when it comes from the playback thread, so one shown by
// another thread while a song plays does not count. Marked or not, the box is passed on to the
// observer that was there before.
void PlaybackCore::observeMessageBox(const char *text, const char *caption, unsigned flags, void *context) {
    auto *core = static_cast<PlaybackCore *>(context);
    if (std::this_thread::get_id() == core->playbackThreadId.load() &&
        std::strcmp(caption, "Playback problem") == 0)
        core->songDamaged = true;
    if (core->previousObserver != nullptr)
        core->previousObserver(text, caption, flags, core->previousObserverContext);
}

void PlaybackCore::stop() {
    pressButton(CoreButton::stop);
}

// The join makes the outcome written by the playback thread readable here. The observer is
// restored just once, as the thread is not joinable afterwards; a further call returns the same
// outcome again.
PlaybackCore::Outcome PlaybackCore::wait() {
    if (playbackThread.joinable()) {
        playbackThread.join();
        platform::setMessageBoxObserver(previousObserver, previousObserverContext);
    }
    return lastOutcome;
}

// When start refuses because a playback is running, wait still waits for that one and returns its
// outcome.
PlaybackCore::Outcome PlaybackCore::play(AudioSink &sink, ProgressBar &progress) {
    start(sink, progress);
    return wait();
}

// Body of the playback thread. Each round plays the current entry, counts how it ended, takes the
// waiting command and then moves the playlist. Playing stays true until the sink has finished, so
// status does not report an end while audio is still being completed.
void PlaybackCore::run(AudioSink &sink, ProgressBar &progress, int firstEntry, Outcome &outcome) {
    // Must come before any converter runs: observeMessageBox compares against this id.
    playbackThreadId = std::this_thread::get_id();
    // start has checked firstEntry already, but the playlist may have been edited since, so
    // startAt can still say no.
    bool begun =
        firstEntry >= 0 ? parts.playlist.startAt(firstEntry) : parts.playlist.start(option("Shuffle"));
    if (!begun) {
        std::lock_guard<std::mutex> guard(stateLock);
        playing = false;
        return;
    }
    // Entries that failed since a song last played; when they are the whole playlist, going round
    // again (Repeat) could never play anything.
    std::set<std::string> failedSincePlayed;
    for (;;) {
        std::optional<std::string> entry = parts.playlist.current();
        // The entry can be gone by now if it was removed in the meantime. That counts as failed
        // for the flow below but raises no counter, and advance then takes the entry that moved
        // into its place.
        SongEnd end = entry ? playEntry(*entry, sink, progress) : SongEnd::failed;
        if (end == SongEnd::sinkFailed) {
            outcome.sinkFailed = true;
            break;
        }
        if (end == SongEnd::cutShort)
            outcome.cutShort++;
        if ((end == SongEnd::failed || end == SongEnd::cutShort) && entry) {
            if (end == SongEnd::failed)
                outcome.failed++;
            failedSincePlayed.insert(*entry);
            // With Repeat on and a playlist of A and B that both fail, the set grows to {A}, then
            // {A, B}, and playback ends after two tries. While paused this is left to the check
            // further down.
            if (everyEntryIn(parts.playlist, failedSincePlayed) && !pausedNow()) {
                report({"", "No song of the playlist can be played; playback ends.", false});
                break;
            }
        } else if (end != SongEnd::failed && end != SongEnd::cutShort) {
            // Finished songs and songs left by a button both arrive here. One of them is enough to
            // empty the set, so that entries that failed before get another try on the next round.
            outcome.played++;
            failedSincePlayed.clear();
        }
        Command next;
        bool wasPaused;
        {
            // Reading and clearing happen under one lock, so a press acts once and one arriving
            // right after is kept for the next song.
            std::lock_guard<std::mutex> guard(stateLock);
            next = command;
            command = Command::none;
            wasPaused = paused;
        }
        if (next == Command::stop)
            break;
        // back has already chosen the entry, so advance must be skipped; it would move straight on
        // again.
        if (next == Command::previous) {
            parts.playlist.back();
            continue;
        }
        // A song left by a command is excluded, since there a button ended it and not the pause.
        if (next == Command::none && wasPaused && end != SongEnd::command) {
            // The song ended while paused: nobody at a terminal can resume, so playback ends here.
            parts.console.note("Playback was paused; the rest of the playlist is not played.");
            break;
        }
        if (!parts.playlist.advance(option("Shuffle"), option("Repeat")))
            break;
    }
    // Reached on every way out of the loop, a stop included. A failure here counts as a failed
    // output even if all songs went through.
    if (!sink.finish()) {
        report({"", sink.error(), true});
        outcome.sinkFailed = true;
    }
    std::lock_guard<std::mutex> guard(stateLock);
    playing = false;
    paused = false;
    currentEntry.clear();
}

void PlaybackCore::setProblemListener(std::function<void(const Problem &)> listener) {
    problemListener = std::move(listener);
}

// A remark on the playback as a whole that does not end it goes out as a note; a problem with an
// entry or one that ends playback goes out as an error. The listener runs on the calling thread,
// so a slow one holds up the audio.
void PlaybackCore::report(const Problem &problem) {
    if (problem.entry.empty() && !problem.endsPlayback)
        parts.console.note(problem.text);
    else
        parts.console.error(problem.text);
    if (problemListener)
        problemListener(problem);
}

void PlaybackCore::report(const std::string &entry, const std::string &text) {
    report({entry, text, false});
}

bool PlaybackCore::commandPending() {
    std::lock_guard<std::mutex> guard(stateLock);
    return command != Command::none;
}

bool PlaybackCore::pausedNow() {
    std::lock_guard<std::mutex> guard(stateLock);
    return paused;
}

// Checks the entry, sets up a converter, then pulls blocks until the song ends, a command arrives
// or the output fails. A refusal before the block loop reports its own reason and returns failed,
// leaving currentEntry and coreCallback unset.
PlaybackCore::SongEnd PlaybackCore::playEntry(const std::string &entry, AudioSink &sink,
                                              ProgressBar &progress) {
    if (!isLocalEntry(entry)) {
        report(entry, "cannot play " + entry + ": only local files can be played");
        return SongEnd::failed;
    }
    std::string path = localPath(entry);
    if (std::string reason = unreadableSongReason(path); !reason.empty()) {
        report(entry, "cannot play " + path + ": " + reason);
        return SongEnd::failed;
    }
    Dispatchable *factory = findConverter(path);
    if (factory == nullptr) {
        report(entry,
               "cannot play " + path + ": no component plays this kind of file, or the file is damaged");
        return SongEnd::failed;
    }
    ServiceInstance instance(parts.services, factory);
    Dispatchable *converter = instance.get();
    if (converter == nullptr) {
        report(entry, "cannot play " + path + ": the converter could not be started");
        return SongEnd::failed;
    }
    // The converter gets its token before it is asked for information or audio, so that messages
    // it sends to the core can carry it.
    dispatchSend(converter, ConverterCode::setCoreToken, MAIN_TOKEN);
    Dispatchable *callback = dispatchCall<Dispatchable *>(converter, ConverterCode::getCoreCallback, nullptr);
    TrackInfo info(path);
    // The answer is not needed: without a title the file name is shown instead.
    dispatchCall<int32_t>(converter, ConverterCode::getInfos, 0, static_cast<Dispatchable *>(&info));

    // These resets come before coreCallback is set below. seek refuses while there is no callback,
    // so a seek cannot be accepted and then wiped out here.
    songDamaged = false;
    seekPending = false;
    positionBaseMs = 0;
    framesSinceSeek = 0;
    converterPositionMs = -1;
    {
        std::lock_guard<std::mutex> guard(converterLock);
        coreCallback = callback;
    }
    {
        std::lock_guard<std::mutex> guard(stateLock);
        currentEntry = entry;
    }
    // Example: a file /music/a.mod without a title shows as "a.mod" on the progress bar.
    std::string title = info.title().empty() ? std::filesystem::path(path).filename().string() : info.title();
    parts.console.detail("Playing " + terminalSafe(path) +
                         (info.title().empty() ? "" : " (" + terminalSafe(info.title()) + ")"));
    progress.start(title, info.lengthMs());

    ChunkList chunks;
    std::vector<unsigned char> scaled;
    int32_t stopFlag = 0;
    long long blocksDelivered = 0;
    SongEnd end = SongEnd::finished;
    // One pass handles a pause, then a waiting command, then one block. Buttons are thus noticed
    // between blocks and not in the middle of one.
    for (;;) {
        bool heldForPause = false;
        {
            std::unique_lock<std::mutex> guard(stateLock);
            if (paused && command == Command::none && !interrupted()) {
                // The sink is told outside the lock: a sink's callback may press a button.
                guard.unlock();
                sink.pause(true);
                heldForPause = true;
                guard.lock();
            }
            // A pause is waited out in short steps, so an interrupt still ends it.
            while (paused && command == Command::none && !interrupted())
                changed.wait_for(guard, std::chrono::milliseconds(100));
            // An interrupt is turned into a stop, so that run sees it as a command and leaves its
            // loop too.
            if (interrupted())
                command = Command::stop;
        }
        // Done also when a stop or a skip ended the pause, so the sink is not left paused for the
        // next song or for finish.
        if (heldForPause)
            sink.pause(false);
        // Audio already handed over before a seek, a stop or a skip is not wanted any more.
        bool commanded = commandPending();
        // The exchange stands first so that it runs whatever commanded is; the other way round, a
        // command would leave the seek flag set.
        if (seekPending.exchange(false) || commanded)
            sink.discard();
        if (commanded) {
            end = SongEnd::command;
            break;
        }
        chunks.clear();
        // Offered anew for each block, so a volume change made while playing reaches the converter
        // with the next one.
        chunks.offerVolume(volumeLevel);
        int32_t delivered = dispatchCall<int32_t>(converter, ConverterCode::processData, 0,
                                                  static_cast<Dispatchable *>(&info),
                                                  static_cast<Dispatchable *>(&chunks), &stopFlag);
        bool sinkOk = true;
        for (const Chunk &chunk : chunks.chunks()) {
            if (chunk.data == nullptr || chunk.size <= 0)
                continue;
            // Must come before the volume scaling and the frame count below, which both rely on a
            // usable format.
            if (!chunk.format.valid()) {
                report(entry, "cannot play " + path + ": the converter sent audio of an unusable format (" +
                                  describe(chunk.format) + ")");
                end = SongEnd::failed;
                sinkOk = false;
                break;
            }
            size_t bytes = static_cast<size_t>(chunk.size);
            const void *data = chunk.data;
            // A converter that took the offered volume has applied it itself; 255 then leaves the
            // samples as they are, so they are not made quieter twice.
            int level = chunks.volumeTaken() ? 255 : volumeLevel.load();
            if (level < 255) {
                // Scaling goes to a buffer of our own, which leaves the converter's data untouched
                // and is reused from block to block.
                scaled.resize(bytes);
                applyVolume(chunk.format, chunk.data, scaled.data(), bytes, level);
                data = scaled.data();
            }
            if (!sink.write(chunk.format, data, bytes)) {
                report({entry, sink.error(), true});
                end = SongEnd::sinkFailed;
                sinkOk = false;
                break;
            }
            sampleRate = chunk.format.sampleRate;
            // Counts frames, not bytes: 176400 bytes in frames of 4 bytes are 44100 frames, one
            // second at 44100 Hz. positionMs needs this when the converter tells no position.
            framesSinceSeek += static_cast<long long>(bytes / static_cast<size_t>(chunk.format.frameBytes()));
        }
        // Also set for an unusable format, so it means that the song cannot go on, not just that
        // the sink failed.
        if (!sinkOk)
            break;
        // A negative answer makes positionMs fall back on the frames counted above.
        converterPositionMs = dispatchCall<int32_t>(converter, ConverterCode::getPositionMs, -1);
        progress.update(positionMs());
        // Tested after the chunks were written, so audio that comes along with the final answer of
        // 0 is still heard.
        if (delivered == 0)
            break;
        blocksDelivered++;
    }
    progress.finish();
    // A converter that accepted the file but never delivered a block could not play it.
    if (end == SongEnd::finished && blocksDelivered == 0) {
        report(entry, "cannot play " + path + ": the song could not be opened");
        end = SongEnd::failed;
    }
    // Looked at only for songs that ran to their end; one left by a button stays a command even if
    // a damage box was shown.
    if (end == SongEnd::finished && songDamaged) {
        report(entry, "the song " + path + " was cut short: the file is damaged");
        end = SongEnd::cutShort;
    }
    {
        // Taking the lock waits for a seek that is still inside the converter; later seeks find no
        // callback. Only then may the instance be released.
        std::lock_guard<std::mutex> guard(converterLock);
        coreCallback = nullptr;
    }
    instance.reset();
    {
        std::lock_guard<std::mutex> guard(stateLock);
        currentEntry.clear();
    }
    return end;
}

// Answers 0 for stopped, 1 for playing and 3 for paused. It takes stateLock, which is not
// recursive, so it must not be called with that lock held.
int PlaybackCore::status() const {
    std::lock_guard<std::mutex> guard(stateLock);
    if (!playing)
        return 0;
    return paused ? 3 : 1;
}

int PlaybackCore::volume() const {
    return volumeLevel;
}

// Ignored while nothing plays. Previous, next and stop leave one command, a later press replacing
// one not yet taken. Play and pause just change the paused flag, which next and previous leave
// alone: a skip while paused makes the new song wait before its first block.
void PlaybackCore::pressButton(int button) {
    std::lock_guard<std::mutex> guard(stateLock);
    if (!playing)
        return;
    switch (button) {
    case CoreButton::previous:
        command = Command::previous;
        break;
    case CoreButton::play:
        paused = false;
        break;
    case CoreButton::pause:
        paused = true;
        break;
    case CoreButton::stop:
        command = Command::stop;
        break;
    case CoreButton::next:
        command = Command::next;
        break;
    default:
        return;
    }
    // Wakes a playEntry that is waiting out a pause, so it need not sit through the rest of its
    // 100 ms step.
    changed.notify_all();
}

// converterLock is held during the call into the converter, which keeps playEntry from releasing
// it meanwhile. An answer of 0 means that the seek was taken.
bool PlaybackCore::seek(int milliseconds) {
    std::lock_guard<std::mutex> guard(converterLock);
    if (coreCallback == nullptr || milliseconds < 0)
        return false;
    int32_t answer = dispatchCall<int32_t>(coreCallback, CoreCallbackCode::onCoreEvent, 1,
                                           int32_t{CoreEvent::seek}, int32_t{milliseconds}, int32_t{0});
    if (answer != 0)
        return false;
    // The position restarts from the target, and seekPending makes playEntry discard audio handed
    // over before the seek.
    positionBaseMs = milliseconds;
    framesSinceSeek = 0;
    seekPending = true;
    return true;
}

// The converter's own position goes first. Otherwise the frames since the last seek are added to
// its target: after a seek to 30000 ms, 22050 frames at 44100 Hz give 30500. Before the first
// block the rate may still be 0, hence the test.
int PlaybackCore::positionMs() const {
    long fromConverter = converterPositionMs;
    if (fromConverter >= 0)
        return static_cast<int>(fromConverter);
    int rate = sampleRate;
    long long frames = framesSinceSeek;
    return static_cast<int>(positionBaseMs + (rate > 0 ? frames * 1000 / rate : 0));
}

// Returns 1 for a message it knows and 0 for others. Argument 0 is the caller's token, so a
// message's own value stands at index 1.
int PlaybackCore::dispatch(int message, void *result, void **arguments, int argumentCount) {
    int32_t token = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    switch (message) {
    case CoreCode::newToken: {
        std::lock_guard<std::mutex> guard(stateLock);
        // Numbers start at 1 and go up, which keeps them apart from MAIN_TOKEN.
        int32_t made = nextToken++;
        tokens.insert(made);
        dispatchResult<int32_t>(result, made);
        return 1;
    }
    case CoreCode::freeToken: {
        std::lock_guard<std::mutex> guard(stateLock);
        tokens.erase(token);
        return 1;
    }
    case CoreCode::isValidToken: {
        std::lock_guard<std::mutex> guard(stateLock);
        dispatchResult<int32_t>(result, token == MAIN_TOKEN || tokens.count(token) > 0 ? 1 : 0);
        return 1;
    }
    case CoreCode::getExtensionFilter:
        // The caller receives a bare pointer, so the text is kept in the pool; the string itself
        // ends with this statement.
        dispatchResult<const char *>(result, parts.texts.keep(parts.fileTypes.filterList()));
        return 1;
    case CoreCode::getStatus:
        dispatchResult<int32_t>(result, status());
        return 1;
    case CoreCode::getCurrentPlaystring: {
        std::lock_guard<std::mutex> guard(stateLock);
        dispatchResult<const char *>(result, currentEntry.empty() ? nullptr : parts.texts.keep(currentEntry));
        return 1;
    }
    case CoreCode::getPosition:
        // status takes stateLock by itself, which is why this case does not hold it. The last
        // song's position would otherwise still show after playback.
        dispatchResult<int32_t>(result, status() != 0 ? positionMs() : 0);
        return 1;
    case CoreCode::seek:
        dispatchResult<int32_t>(result, seek(dispatchArgument<int32_t>(arguments, argumentCount, 1)) ? 1 : 0);
        return 1;
    case CoreCode::getVolume:
        dispatchResult<int32_t>(result, volumeLevel);
        return 1;
    case CoreCode::setVolume: {
        int32_t value = dispatchArgument<int32_t>(arguments, argumentCount, 1);
        value = value < 0 ? 0 : value > 255 ? 255 : value;
        volumeLevel = value;
        // Stored at once and already limited to 0..255, so restoreVolume finds it in a later run.
        parts.settings.set(SettingsSection::privateConfiguration, VOLUME_KEY, std::to_string(value));
        return 1;
    }
    case CoreCode::userButton:
        pressButton(dispatchArgument<int32_t>(arguments, argumentCount, 1));
        return 1;
    default:
        return 0;
    }
}

} // namespace host
