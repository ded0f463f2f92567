// X-10 line signalling: every state is two line operations; a bit is a short pulse to state 1
// (a one) or state 2 (a zero) and back to the idle state 3.
#include "klavex/accessories/x10/x10_transmitter.h"

#include "klavex/accessories/x10/x10_command.h"

#include <chrono>
#include <thread>

namespace {

const int HIGHEST_PORT = 20;
const uint16_t HEADER = 0xD5AA;
const uint8_t FOOTER = 0xAD;
const int RESET_MILLISECONDS = 100;
const int BIT_MILLISECONDS = 1;
const int REPEAT_PAUSE_MILLISECONDS = 1000;

enum LineState { POWER_OFF = 0, ONE_BIT = 1, ZERO_BIT = 2, IDLE = 3 };

} // namespace

X10Timing realX10Timing() {
    return {[](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); },
            &platform::systemClock()};
}

X10Transmitter::X10Transmitter(X10Timing timing) : timing(std::move(timing)) {}

bool X10Transmitter::openPort(int number) {
    // The old port is let go before the new one is opened, so a failed call, even one with number
    // 0 or 21, leaves the transmitter closed.
    close();
    if (number < 1 || number > HIGHEST_PORT)
        return false;
    // Noted before the attempt, so portNumber() names this port even when the open fails; an
    // out-of-range number leaves it unchanged.
    openedPort = number;
    port = platform::openSerialPort(static_cast<unsigned>(number), *timing.clock);
    return port != nullptr;
}

void X10Transmitter::close() {
    port.reset();
}

bool X10Transmitter::switchOn(char houseLetter, int unit) {
    return send(houseLetter, unit, true);
}

bool X10Transmitter::switchOff(char houseLetter, int unit) {
    return send(houseLetter, unit, false);
}

bool X10Transmitter::send(char houseLetter, int unit, bool on) {
    // Cleared first, so that after a false answer linesRefused() tells a refused line from a
    // closed port or an invalid address.
    refused = false;
    if (port == nullptr)
        return false;
    std::optional<uint16_t> word = x10CommandWord(houseLetter, unit, on);
    if (!word)
        return false;
    // A line the port will not set sends nothing the transmitter could read.
    refused = !reset();
    // The call returns only when both copies are out: the reset, 40 bits of 2 ms per copy and the
    // pause add up to 200 + 80 + 1000 + 80 = 1360 ms of waiting.
    for (int copy = 0; copy < 2 && !refused; copy++) {
        if (copy > 0)
            timing.wait(REPEAT_PAUSE_MILLISECONDS);
        refused = !sendBits(HEADER, 16) || !sendBits(*word, 16) || !sendBits(FOOTER, 8);
    }
    return !refused;
}

bool X10Transmitter::setLineState(int state) {
    // From idle, with both lines high, a bit first sets the line that stays high, so its pulse
    // drops just one line and does not pass through both low, which is the power-off state.
    switch (state) {
    case POWER_OFF:
        return port->setRts(false) && port->setDtr(false);
    case ONE_BIT:
        return port->setRts(true) && port->setDtr(false);
    case ZERO_BIT:
        return port->setDtr(true) && port->setRts(false);
    default:
        return port->setRts(true) && port->setDtr(true);
    }
}

bool X10Transmitter::reset() {
    if (!setLineState(POWER_OFF))
        return false;
    timing.wait(RESET_MILLISECONDS);
    if (!setLineState(IDLE))
        return false;
    timing.wait(RESET_MILLISECONDS);
    return true;
}

bool X10Transmitter::sendBits(uint32_t value, int count) {
    // Highest bit first: the footer 0xAD goes out as 1, 0, 1, 0, 1, 1, 0, 1.
    for (int bit = count - 1; bit >= 0; bit--) {
        if (!setLineState(((value >> bit) & 1) != 0 ? ONE_BIT : ZERO_BIT))
            return false;
        timing.wait(BIT_MILLISECONDS);
        if (!setLineState(IDLE))
            return false;
        timing.wait(BIT_MILLISECONDS);
    }
    return true;
}
