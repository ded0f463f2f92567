/*
 * Turns the player's actions into calls on the playback core and into reads and writes of the
 * settings. No state is cached: the core is asked anew each time, so play, pause and seeking go by
 * what it reports at that moment. Stop, next and previous are sent as button codes whatever the
 * state, while play from stopped goes through the startPlaying callback.
 */
#include "host/gui/player_control.h"

#include <algorithm>

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace host {

PlayerControl::PlayerControl(WindowedParts &parts, std::function<void()> play)
    : parts(parts), startPlaying(std::move(play)) {}

PlayerControl::State PlayerControl::state() const {
    switch (parts.core.status()) {
    case 0:
        return State::stopped;
    case 3:
        return State::paused;
    default:
        return State::playing;
    }
}

std::string PlayerControl::currentEntry() const {
    if (state() == State::stopped)
        return {};
    const char *playing =
        dispatchCall<const char *>(&parts.core, CoreCode::getCurrentPlaystring, nullptr, int32_t{0});
    // The core may answer null, from which a std::string must not be built.
    return playing != nullptr ? playing : "";
}

int PlayerControl::positionMs() const {
    return state() == State::stopped ? 0 : parts.core.positionMs();
}

void PlayerControl::button(int code) {
    dispatchSend(&parts.core, CoreCode::userButton, int32_t{0}, int32_t{code});
}

void PlayerControl::play() {
    if (state() == State::stopped) {
        if (startPlaying)
            startPlaying();
    } else {
        button(CoreButton::play);
    }
}

void PlayerControl::pause() {
    if (state() == State::playing)
        button(CoreButton::pause);
}

void PlayerControl::playPause() {
    if (state() == State::playing)
        pause();
    else
        play();
}

void PlayerControl::stop() {
    button(CoreButton::stop);
}

void PlayerControl::next() {
    button(CoreButton::next);
}

void PlayerControl::previous() {
    button(CoreButton::previous);
}

bool PlayerControl::seekTo(int ms) {
    if (state() == State::stopped)
        return false;
    // Only the start is clamped here: -500 becomes 0, while a place past the song's end reaches
    // the core as given.
    ms = std::max(0, ms);
    if (!parts.core.seek(ms))
        return false;
    if (onSeeked)
        onSeeked(ms);
    return true;
}

bool PlayerControl::seekBy(int ms) {
    // At 3000 ms, a step of -5000 asks for -2000, which seekTo clamps to 0.
    return seekTo(positionMs() + ms);
}

int PlayerControl::volume() const {
    return parts.core.volume();
}

void PlayerControl::setVolume(int level) {
    dispatchSend(&parts.core, CoreCode::setVolume, int32_t{0}, int32_t{std::clamp(level, 0, 255)});
}

bool PlayerControl::option(const char *name) const {
    // Only the text "1" means on; a missing setting reads as off.
    return parts.settings.get(SettingsSection::settings, name).value_or("0") == "1";
}

void PlayerControl::setOption(const char *name, bool on) {
    // Turning off an option that was never stored writes nothing, since it already reads as off.
    if (option(name) != on)
        parts.settings.set(SettingsSection::settings, name, on ? "1" : "0");
}

bool PlayerControl::repeat() const {
    return option("Repeat");
}

void PlayerControl::setRepeat(bool on) {
    setOption("Repeat", on);
}

bool PlayerControl::shuffle() const {
    return option("Shuffle");
}

void PlayerControl::setShuffle(bool on) {
    setOption("Shuffle", on);
}

} // namespace host
