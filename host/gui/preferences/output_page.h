// The host's own preference page: where the windowed mode plays to (the sound card, a WAV or
// FLAC file, or none), kept in the profile's settings from the next Play on.
#pragma once

#include <QWidget>

namespace host {

class SettingsStore;

inline constexpr const char *OUTPUT_PAGE_ID = "studio.output";
inline constexpr const char *OUTPUT_PAGE_TITLE = "Output";

QWidget *makeOutputPage(SettingsStore &settings);

} // namespace host
