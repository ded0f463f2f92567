// Thermal protection: after more than an hour of playing with pauses of ten minutes or less, the
// player pauses at the end of a song so that the piano's solenoids can cool down.
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "platform/timer/clock.h"
#include "runtime/corehandle.h"

namespace {
// A pause longer than this between songs lets the piano cool down.
constexpr std::time_t COOLING_PAUSE_SECONDS = 600;
// Playing longer than this without such a pause needs one.
constexpr std::time_t MAX_PLAYING_SECONDS = 3600;
} // namespace

void PianocorderConverter::noteSongStart(std::time_t startTime) {
    std::time_t lastStop = LastStopTime.getValueAsInt();
    if (startTime < lastStop || startTime > lastStop + COOLING_PAUSE_SECONDS)
        LastStartTime.setValueAsInt(static_cast<int>(startTime));
}

void PianocorderConverter::songEnded() {
    std::time_t now = clock.wallSeconds();
    LastStopTime.setValueAsInt(static_cast<int>(now));
    if (!ThermalProtection.getValueAsBool())
        return;
    std::time_t lastStart = LastStartTime.getValueAsInt();
    if (lastStart < now && now - lastStart > MAX_PLAYING_SECONDS) {
        CoreHandle core;
        core.userButton(CoreButton::pause);
        core.seek(0);
        platform::showMessageBox("Playback has been paused so that the Pianocorder can cool down.\r\n"
                                 "Please allow the system to cool for 10 minutes before resuming playback.",
                                 "Safety Alert", platform::MESSAGEBOX_ICONERROR);
    }
}
