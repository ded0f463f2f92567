// Process-wide links from the playback converter to the windows and the remote around it. Each
// link names no window while its window does not exist; the window code sets it when the window
// is made and clears it (clearAndWait) before the window goes. The Superscan console has its own
// link (SuperscanConsole::instance).
#pragma once

#include "klavex/playback/readers/pianocorder_frame.h"
#include "runtime/live_link.h"

#include <atomic>
#include <cstdint>

// The piano roll view as the converter feeds it.
class RollViewLink {
  public:
    // Every frame the frame engine produces, with the seek flag of that frame.
    virtual void feedFrame(const PianocorderFrame &frame, bool seekHappened) = 0;
    // The song was closed.
    virtual void clearRoll() = 0;

  protected:
    ~RollViewLink() = default;
};

// The control window as the converter reaches it: a posted window message.
class ControlWindowLink {
  public:
    virtual void postMessage(int32_t message, intptr_t firstParameter, intptr_t secondParameter) = 0;

  protected:
    ~ControlWindowLink() = default;
};

// Window message that narrows the control window's tempo control: first parameter
// (tempoMin << 16) | tempoMax, second 0.
inline constexpr int32_t CONTROL_WINDOW_TEMPO_RANGE_MESSAGE = 5745;

extern LiveLink<RollViewLink> currentRollView;
extern LiveLink<ControlWindowLink> currentControlWindow;
// The tempo range of the song opened last, as the message carries it; 0 before the first song.
// A control window made while the song plays starts with it, since the message went before.
extern std::atomic<int32_t> currentTempoRange;

// The remote's requests, set by its reader thread and cleared by the frame engine when it acts on
// them: show the song information, show the user's text.
extern std::atomic<bool> remoteInfoRequest;
extern std::atomic<bool> remoteUserTextRequest;

// Copies of SwapChannels and ForceSoftPedal taken when a song opens, read by the frame engine.
extern std::atomic<bool> sharedSwapChannels;
extern std::atomic<bool> sharedForceSoftPedal;
