/*
 * Connects the terminal's keys and status line to the playback core. Everything that stays the
 * same during the run is gathered once at the start: the song descriptions, the stored values and
 * the port's name. Two callbacks then work from it, one turning a key into an adjustment or a core
 * command, the other composing the line from the core's current song and position. Both refer to
 * the host's core, so the returned object must be gone before the host is.
 */
#include "host/commands/play_keys.h"

#include "host/cli/live_adjustments.h"
#include "host/cli/terminal_text.h"
#include "host/commands/song_description.h"
#include "host/playback/track_info.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace host {

namespace {

std::string clockText(long ms) {
    // A negative time counts as zero. For example, 3725000 ms is 3725 seconds and gives 1:02:05.
    long seconds = std::max(0L, ms) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

} // namespace

std::unique_ptr<LiveKeys> startLiveKeys(Host &host, const std::vector<std::string> &entries) {
    // Shared, because the status line callback still needs the map after this function has
    // returned.
    auto songs = std::make_shared<std::map<std::string, SongDescription>>();
    for (const std::string &entry : entries)
        (*songs)[entry] = describeSong(host, localPath(entry));
    // The fallback serves only a setting that is not stored; stored text that is no number reads
    // as 0 through atoi.
    auto kept = [&host](const char *name, int32_t fallback) {
        std::optional<std::string> value = host.settings.get(SettingsSection::settings, name);
        return value ? static_cast<int32_t>(std::atoi(value->c_str())) : fallback;
    };
    // What the settings hold, shown when no component offers the live values.
    LiveValues keptValues{kept("TempoPercent", 100), kept("TransposeOffset", 0), kept("VolumeOffset", 0)};
    auto adjustments = std::make_shared<LiveAdjustments>(host.services);
    std::string port = settingValue(host, "MIDIOutDevName");
    std::string portText = "  MIDI " + (port.empty() ? std::string("off") : terminalSafe(port));
    PlaybackCore &core = *host.core;
    LiveKeys::Actions actions;
    actions.onKey = [&core, adjustments](LiveKey key) {
        // The adjustments see each key first; only a key they do not take reaches the transport
        // commands below.
        if (adjustments->apply(key))
            return;
        switch (key) {
        case LiveKey::pauseOrResume:
            // The same key pauses and resumes: in status 3, which the status line shows as paused,
            // it presses play, otherwise pause.
            core.pressButton(core.status() == 3 ? CoreButton::play : CoreButton::pause);
            break;
        case LiveKey::seekBack:
        case LiveKey::seekForward:
            // Steps of five seconds, stopped at the start: back from 3000 ms gives 0, not -2000.
            // No upper limit is applied here.
            core.seek(std::max(0, core.positionMs() + (key == LiveKey::seekBack ? -5000 : 5000)));
            break;
        case LiveKey::previousSong:
            core.pressButton(CoreButton::previous);
            break;
        case LiveKey::nextSong:
            core.pressButton(CoreButton::next);
            break;
        case LiveKey::quit:
            core.pressButton(CoreButton::stop);
            break;
        default:
            break;
        }
    };
    actions.statusLine = [&core, songs, adjustments, keptValues, portText]() -> std::string {
        const char *playing = dispatchCall<const char *>(static_cast<Dispatchable *>(&core),
                                                         CoreCode::getCurrentPlaystring, nullptr, int32_t{0});
        if (playing == nullptr)
            return {};
        // The core's play string has to equal a playlist entry exactly, since the entries are the
        // keys of the map. Without a match the status line is empty.
        auto found = songs->find(playing);
        if (found == songs->end())
            return {};
        const SongDescription &song = found->second;
        std::string line = std::string(core.status() == 3 ? "[paused] " : "") +
                           terminalSafe(shownName(song)) + "  " + clockText(core.positionMs()) + " / " +
                           clockText(song.lengthMs) + "  " + liveValuesText(adjustments->values(keptValues)) +
                           portText;
        // Leaves the last column free: 80 columns give 79. The floor of 10 also keeps the value
        // positive before the cast to an unsigned type.
        size_t width = static_cast<size_t>(std::max(terminalColumns() - 1, 10));
        if (line.size() > width)
            line.resize(width);
        return line;
    };
    return std::make_unique<LiveKeys>(STDIN_FILENO, host.console, std::move(actions));
}

} // namespace host
