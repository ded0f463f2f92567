// The host's windowed mode: the main window "STUDIO" with the playlist, the transport, the
// toolbar of the components' window icons and their windows in docks, run by Qt's event loop on
// the main thread while the playback core plays on its own thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/api/file_types.h"
#include "host/api/host_api.h"
#include "host/api/service_registry.h"
#include "host/cli/console.h"
#include "host/playback/playback_core.h"
#include "host/playback/playlist.h"
#include "host/store/setting_checker.h"
#include "host/store/settings_store.h"

namespace host {

// What the playlist view shows of a song.
struct SongRow {
    std::string title, composer, format;
    int lengthMs = -1;
    std::string problem; // why it cannot be played; empty when it can
};

struct WindowedParts {
    ServiceRegistry &services;
    HostApiObject &api;
    PlaybackCore &core;
    Playlist &playlist;
    FileTypes &fileTypes;
    SettingsStore &settings;
    Console &console;
    std::function<SongRow(const std::string &path)> describe;
    std::function<std::string(const char *setting)> settingValue;
    const SettingChecker *checker = nullptr; // what the preferences window refuses; null: host rules
};

struct WindowedOptions {
    std::vector<std::string> inputs; // files and folders for the playlist; playing starts at once
    std::string output;              // the sink, as -o names it
    bool outputGiven = false;        // -o was given: the output chosen in the preferences waits
    std::vector<std::string> open;   // component windows to open by name
    std::string snapshotFolder;      // where --snapshot writes the windows' pictures
    std::vector<double> snapshotAt;  // song times in seconds
    bool quitAfterSong = false;      // end when the playlist ends
    long startMs = -1, endMs = -1;   // --start and --end: the part of the song played
    std::string socketPath;          // where a second studio hands over its songs; empty: nowhere
    bool mayHandOver = false;        // a window open already may take this start's songs instead
    bool preferences = false;        // --preferences: the preferences window opens at start
};

// Runs the windowed mode until its window is closed (or the playlist ends with quitAfterSong);
// answers the exit code.
int runWindowedMode(WindowedParts parts, const WindowedOptions &options);

} // namespace host
