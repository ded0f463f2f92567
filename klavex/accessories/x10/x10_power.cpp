// When the piano's and the Superscan's X-10 units are switched. Each operation opens the port
// around its own commands; a port that does not open is reported and changes nothing.
#include "klavex/accessories/x10/x10_power.h"

#include "platform/messagebox/message_box.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

const int SONG_START_WAIT_MILLISECONDS = 750;

void reportPortFailure() {
    platform::showMessageBox("Unable to communicate with X-10 interface.", "Error", platform::MESSAGEBOX_OK);
}

// A port that opens but will not set its control lines (a terminal without modem lines) is
// reported once for each song or key command, naming the port.
class LineFailureReport {
  public:
    // Shows its message at most once per object. powerOnForSong and powerOffAll share one object
    // between the piano and the Superscan, so a port that refuses its lines for both raises a
    // single message.
    void afterCommand(const X10Transmitter &transmitter) {
        if (shown || !transmitter.linesRefused())
            return;
        shown = true;
        const unsigned number = static_cast<unsigned>(transmitter.portNumber());
        std::string text = "Unable to set the control lines of the X-10 interface on COM" +
                           std::to_string(number) + " (" + platform::serialPortPath(number) + ").";
        platform::showMessageBox(text.c_str(), "Error", platform::MESSAGEBOX_OK);
    }

  private:
    bool shown = false;
};

char houseLetterOf(const X10Settings &settings) {
    // Code 0 gives 'A' and 15 gives 'P'. A sum that does not fit a char becomes 0, which
    // x10CommandWord does not accept as a house.
    int letter = 'A' + settings.houseCode;
    return letter >= CHAR_MIN && letter <= CHAR_MAX ? static_cast<char>(letter) : 0;
}

bool sameUnit(const X10Settings &settings) {
    return settings.pianoUnitCode == settings.superscanUnitCode;
}

void switchPianoOn(const X10Settings &settings, const X10Timing &timing, LineFailureReport &lineFailure) {
    X10PowerFlags &flags = x10PowerFlags();
    X10Transmitter transmitter(timing);
    // The setting holds the port number minus 1, so 0 opens port 1. A failed open returns before
    // the flags are touched and without the wait.
    if (!transmitter.openPort(settings.portNumber + 1)) {
        reportPortFailure();
        return;
    }
    bool on = transmitter.switchOn(houseLetterOf(settings), x10UnitOf(settings.pianoUnitCode));
    lineFailure.afterCommand(transmitter);
    // The flag takes the command's result, so after a failure it is false and the next song tries
    // again.
    flags.pianoPowerOn = on;
    // With a shared unit the one command powers both devices. Marking the Superscan as on as well
    // keeps powerOnForSong from sending a second command.
    if (on && sameUnit(settings))
        flags.superscanPowerOn = true;
    transmitter.close();
    // Once the port has opened, the wait follows whether or not the command succeeded.
    timing.wait(SONG_START_WAIT_MILLISECONDS);
}

void switchSuperscanOn(const X10Settings &settings, const X10Timing &timing, LineFailureReport &lineFailure) {
    X10Transmitter transmitter(timing);
    if (!transmitter.openPort(settings.portNumber + 1)) {
        reportPortFailure();
        return;
    }
    x10PowerFlags().superscanPowerOn =
        transmitter.switchOn(houseLetterOf(settings), x10UnitOf(settings.superscanUnitCode));
    lineFailure.afterCommand(transmitter);
    transmitter.close();
    timing.wait(SONG_START_WAIT_MILLISECONDS);
}

} // namespace

X10PowerFlags &x10PowerFlags() {
    // Created on first use and shared by all callers, so the flags carry over from one song to the
    // next and on to powerOffAll.
    static X10PowerFlags flags;
    return flags;
}

int x10UnitOf(const std::string &unitCode) {
    // Leading blanks are skipped and reading stops at the first non-digit, so " 1" gives 1. Text
    // without a number gives 0, as does a value too large for int; 0 lies outside the units 1 to
    // 16.
    long value = std::strtol(unitCode.c_str(), nullptr, 10);
    return value < INT_MIN || value > INT_MAX ? 0 : static_cast<int>(value);
}

void powerOnForSong(const X10Settings &settings, bool songFeedsSuperscan, const X10Timing &timing) {
    X10PowerFlags &flags = x10PowerFlags();
    LineFailureReport lineFailure;
    // The piano goes first because switchPianoOn may set the Superscan's flag, which the next
    // condition reads.
    if (settings.enableX10 && !settings.pianocorderMidiOut && !flags.pianoPowerOn)
        switchPianoOn(settings, timing, lineFailure);
    if (settings.enableSuperscanX10 && !settings.pianocorderMidiOut && !flags.superscanPowerOn &&
        songFeedsSuperscan)
        switchSuperscanOn(settings, timing, lineFailure);
}

// Unlike the start of a song, a key press looks neither at the power flag nor at
// pianocorderMidiOut, so the command is sent even when the piano is already marked as on.
void powerPianoOnNow(const X10Settings &settings, const X10Timing &timing) {
    LineFailureReport lineFailure;
    if (settings.enableX10)
        switchPianoOn(settings, timing, lineFailure);
}

void powerSuperscanOnNow(const X10Settings &settings, const X10Timing &timing) {
    LineFailureReport lineFailure;
    if (settings.enableSuperscanX10)
        switchSuperscanOn(settings, timing, lineFailure);
}

void powerOffAll(const X10Settings &settings, const X10Timing &timing) {
    X10PowerFlags &flags = x10PowerFlags();
    LineFailureReport lineFailure;
    // Only a unit flagged as on is switched off, so one that this program did not turn on is left
    // alone.
    if (settings.enableX10 && flags.pianoPowerOn) {
        X10Transmitter transmitter(timing);
        if (transmitter.openPort(settings.portNumber + 1)) {
            // Once switched off, the piano is no longer ours to switch off again.
            if (transmitter.switchOff(houseLetterOf(settings), x10UnitOf(settings.pianoUnitCode))) {
                flags.pianoPowerOn = false;
                // Clearing the shared unit's second flag makes the Superscan block below skip a
                // needless off command.
                if (sameUnit(settings))
                    flags.superscanPowerOn = false;
            }
            lineFailure.afterCommand(transmitter);
            transmitter.close();
        } else {
            reportPortFailure();
        }
    }
    // Runs whatever became of the piano, and opens the port anew because the block above has
    // closed its own transmitter. The flag is cleared only when the off command succeeds.
    if (settings.enableSuperscanX10 && flags.superscanPowerOn) {
        X10Transmitter transmitter(timing);
        if (transmitter.openPort(settings.portNumber + 1)) {
            if (transmitter.switchOff(houseLetterOf(settings), x10UnitOf(settings.superscanUnitCode)))
                flags.superscanPowerOn = false;
            lineFailure.afterCommand(transmitter);
            transmitter.close();
        } else {
            reportPortFailure();
        }
    }
}
