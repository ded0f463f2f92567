// Opening, feeding and closing the Pianocorder interface.
#include "klavex/playback/interface/pianocorder_interface.h"

const char *PianocorderInterface::openInterface() {
    // Dropping the old device before opening the next means this object does not hold two at once
    // when it is reopened.
    close();
    // Starts as the no-device code, so a failed open that leaves error untouched still leads to a
    // message.
    int error = platform::PIANOCORDER_NO_DEVICE;
    device = platform::openPianocorderDevice(error);
    if (device != nullptr)
        return nullptr;
    return openErrorMessage(error);
}

bool PianocorderInterface::setDataRate(int bitsPerSecond) {
    if (device == nullptr)
        return false;
    return device->setDataRate(static_cast<uint32_t>(bitsPerSecond));
}

bool PianocorderInterface::writeFrame(const PianocorderFrame &frame) {
    // Goes through the pointer form, which holds the check for a closed device.
    return writeFrame(frame.bytes);
}

bool PianocorderInterface::writeFrame(const uint8_t *frame) {
    if (device == nullptr || frame == nullptr)
        return false;
    return device->writeFrame(frame);
}

void PianocorderInterface::close() {
    device.reset();
}

const char *PianocorderInterface::openErrorMessage(int error) {
    // Codes without a case fall to the default text, so the result is never null, which
    // openInterface's callers would take for success.
    switch (error) {
    case 2:
    case 21:
    case 1167:
        return "Pianocorder interface not responding- disconnected or turned off?";
    case 5:
        return "Pianocorder interface could not acquire parallel port";
    case 8:
        return "Not enough memory to open Pianocorder interface";
    case 55:
        return "Pianocorder interface device driver is not installed";
    case 170:
        return "Pianocorder interface already in use";
    case 1119:
        return "Pianocorder interface could not connect to interrupt";
    default:
        return "Unknown error while opening Pianocorder interface";
    }
}
