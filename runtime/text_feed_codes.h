// The messages of a text-feed service (type txtf), as the component that publishes feeds and the
// host's windows that show them both speak them, and the feeds the player component publishes.
#pragma once

// Messages of the service, and the one message a viewer receives (the feed's text).
namespace TextFeedCode {
enum : int { hasFeed = 10, registerViewer = 20, unregisterViewer = 30 };
inline constexpr int viewerText = 10;
} // namespace TextFeedCode

inline constexpr const char *VERSION_FEED = "RUPO:VERSION";
inline constexpr const char *MIDI_IN_LIST_FEED = "RUPO:MIDIINDEVLIST";
inline constexpr const char *MIDI_OUT_LIST_FEED = "RUPO:MIDIOUTDEVLIST";
