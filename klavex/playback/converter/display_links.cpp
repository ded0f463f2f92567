// The process-wide links of the playback converter.
#include "klavex/playback/converter/display_links.h"

// Defines the single process-wide copies; the flags are atomic because other threads, such as the
// remote's reader, set them.
LiveLink<RollViewLink> currentRollView;
LiveLink<ControlWindowLink> currentControlWindow;
std::atomic<int32_t> currentTempoRange{0};
std::atomic<bool> remoteInfoRequest{false};
std::atomic<bool> remoteUserTextRequest{false};
std::atomic<bool> sharedSwapChannels{false};
std::atomic<bool> sharedForceSoftPedal{false};
