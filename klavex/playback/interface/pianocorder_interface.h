// The Pianocorder interface: a thin handle on the interface device for the playback thread.
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"
#include "platform/pianocorder/pianocorder_device.h"

#include <cstdint>
#include <memory>

class PianocorderInterface {
  public:
    // Opens the device; nullptr on success, else the message to show the user (the handle then
    // stays closed).
    const char *openInterface();

    // One data-rate request; false when closed or refused.
    bool setDataRate(int bitsPerSecond);

    // One write of the 16 frame bytes; false when closed or when not all 16 were written.
    bool writeFrame(const PianocorderFrame &frame);
    bool writeFrame(const uint8_t *frame);

    void close();
    bool isOpen() const { return device != nullptr; }

    // The message for an open that failed with the given error code.
    static const char *openErrorMessage(int error);

  private:
    std::unique_ptr<platform::PianocorderDevice> device;
};
